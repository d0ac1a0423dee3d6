#pragma once

#include "engine/platform/Options.h"

namespace mf {

class Application;

// The program's entry: parses the command line with `parser` (the engine's options plus any the
// game added), prints the help or a one-line error (exit code 2), applies the options (assets,
// data directory, seed, clock, log) and runs the desktop or, with --headless, the headless
// runtime. `defaults` holds the values used when an option is not given (the game sets its
// built-in asset directory there). The device language is read from the environment before
// the options are parsed, so that an option of the game can change it.
int runMain(int argc, const char* const* argv, Application& app, OptionParser& parser,
            const RuntimeOptions& defaults = RuntimeOptions());

}  // namespace mf
