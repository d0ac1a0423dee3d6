#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mf {

// What the command line asks of the runtime. Filled by OptionParser.
struct RuntimeOptions {
    bool headless = false;
    std::string script;  // a script of input and checks to play (see ScriptPlayer)
    long monkey = 0;     // random events to send headless, checking invariants (see Monkey)
    int frameWidth = 1136;
    int frameHeight = 640;
    bool frameSet = false;  // --frame was given (it wins over the size kept from the last run)
    std::string assets;     // the asset pack directory
    std::string dataDir;    // where data.db, logs and crash logs go ("" = the default)
    std::optional<unsigned> seed;
    std::optional<int64_t> clock;  // pins the wall clock to this many seconds
    std::string logPath;
    // The desktop window's render driver: "auto", "opengl" or "software" (see SdlViewConfig).
    std::string renderer = "auto";
    std::string screenshot;  // a PNG of the frame: after ~1 s on the desktop, at the end headless
    bool help = false;
};

// Parses the program's command line. The engine's own options are built in; the game adds its
// own with `addOption`, and `helpText` lists them all.
class OptionParser {
public:
    // Gets the option's value ("" for a switch); false means the value is not acceptable.
    using Handler = std::function<bool(const std::string& value)>;

    struct Option {
        std::string name;  // with the leading "--"
        bool takesValue = false;
        std::string valueName;  // shown in the help, e.g. "N"
        std::string help;
        Handler handler;
    };

    enum class Result { Run, Help, Error };

    explicit OptionParser(std::string program = "moonfold");

    // Registers an option. `name` is given with its leading "--"; a later option of the same
    // name replaces the earlier one.
    void addOption(const std::string& name, bool takesValue, const std::string& help,
                   Handler handler, const std::string& valueName = "VALUE");

    // Fills `out` from argv. On Error, `error()` holds a one-line message.
    Result parse(int argc, const char* const* argv, RuntimeOptions& out);
    Result parse(const std::vector<std::string>& args, RuntimeOptions& out);
    const std::string& error() const { return _error; }

    std::string helpText() const;
    const std::vector<Option>& options() const { return _options; }

    // "WxH" with both numbers in 1..8192.
    static bool parseFrameSize(const std::string& text, int& width, int& height);

private:
    void addBuiltIns();
    std::string _program;
    std::vector<Option> _options;
    RuntimeOptions* _target = nullptr;
    std::string _error;
};

// Applies the options that configure engine services: asset search path, data directory,
// random seed, pinned clock and log file. False (with a log line) when the log file cannot be
// opened; the run goes on logging to standard error.
bool applyRuntimeOptions(const RuntimeOptions& o);

}  // namespace mf
