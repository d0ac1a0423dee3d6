#pragma once

namespace mf {
class OptionParser;
}
class AppDelegate;

// The game's own command-line options (--level, --daily, --map, --ads), added to the engine's.
void addGameOptions(mf::OptionParser& parser, AppDelegate& app);
