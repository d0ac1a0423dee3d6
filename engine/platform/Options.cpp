/*
 * Matches command-line arguments against a table of options and lets each option's handler store
 * its value in a RuntimeOptions. The constructor fills the table with the built-in options, and
 * addOption extends it or replaces entries, so additions must come before parse. While parse runs,
 * _target points at the caller's struct, and the built-in handlers write through it. Parsing
 * mostly just records values; applyRuntimeOptions is a separate, later step that passes some of
 * them on to the file, random, clock and log services. The other fields are left for the caller to
 * act on.
 */
#include "engine/platform/Options.h"

#include <charconv>
#include <filesystem>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"

namespace mf {

namespace {

// Accepts the text only if the whole of it is a number that fits T: "12x" and an overflowing value
// both fail. For "12x" `out` has already become 12 by then, so callers parse into a local and copy
// it on success.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    if (text.empty()) {
        return false;
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars does not take a leading plus sign, so it is stepped over here.
    if (*begin == '+') {
        ++begin;
    }
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

OptionParser::OptionParser(std::string program) : _program(std::move(program)) {
    addBuiltIns();
}

void OptionParser::addOption(const std::string& name, bool takesValue, const std::string& help,
                             Handler handler, const std::string& valueName) {
    Option o{name, takesValue, takesValue ? valueName : std::string(), help, std::move(handler)};
    // A replaced option keeps its place in the table, and so its place in the help.
    for (Option& existing : _options) {
        if (existing.name == name) {
            existing = std::move(o);
            return;
        }
    }
    _options.push_back(std::move(o));
}

void OptionParser::addBuiltIns() {
    // Finds the struct of the parse in progress. The handlers are made in the constructor, before
    // there is a struct to fill, so they look up _target when they run. Outside parse it is null,
    // and these handlers must not be called.
    auto target = [this]() -> RuntimeOptions& { return *_target; };
    addOption("--headless", false, "run without a window, on a virtual clock of 1/60 s frames",
              [target](const std::string&) {
                  target().headless = true;
                  return true;
              });
    addOption(
        "--script", true, "play a script of input and checks (see the README)",
        [target](const std::string& v) {
            target().script = v;
            return !v.empty();
        },
        "FILE");
    addOption(
        "--monkey", true,
        "headless: send N seeded random events, checking the game after each frame",
        [target](const std::string& v) {
            long n = 0;
            const char* end = v.data() + v.size();
            auto [p, ec] = std::from_chars(v.data(), end, n);
            // The whole text must be a number of at least 1; 0, the field's default, is refused.
            if (ec != std::errc() || p != end || n < 1) {
                return false;
            }
            target().monkey = n;
            return true;
        },
        "N");
    addOption(
        "--frame", true,
        "frame size in pixels, each 1..8192 (default: the window as last left, else 1136x640)",
        [target](const std::string& v) {
            target().frameSet = true;
            return parseFrameSize(v, target().frameWidth, target().frameHeight);
        },
        "WxH");
    addOption(
        "--assets", true, "the asset pack directory to read",
        [target](const std::string& v) {
            target().assets = v;
            return !v.empty();
        },
        "DIR");
    addOption(
        "--data-dir", true, "where data.db, logs and crash logs go",
        [target](const std::string& v) {
            target().dataDir = v;
            return !v.empty();
        },
        "DIR");
    addOption(
        "--seed", true, "seed the shared random generator",
        [target](const std::string& v) {
            // Unsigned, so from_chars refuses "-1" instead of wrapping it to a large seed.
            unsigned s = 0;
            if (!parseNumber(v, s)) {
                return false;
            }
            target().seed = s;
            return true;
        },
        "N");
    addOption(
        "--clock", true, "pin the wall clock to T seconds",
        [target](const std::string& v) {
            // Signed, so a negative time is accepted.
            int64_t t = 0;
            if (!parseNumber(v, t)) {
                return false;
            }
            target().clock = t;
            return true;
        },
        "T");
    addOption(
        "--log", true, "also append the log to this file",
        [target](const std::string& v) {
            target().logPath = v;
            return !v.empty();
        },
        "PATH");
    addOption("--debug-log", false, "also write the debug lines to the log",
              [](const std::string&) {
                  // Takes effect at once, during parsing, and not in applyRuntimeOptions; it stays
                  // on even if a later argument makes parse fail.
                  setDebugLog(true);
                  return true;
              });
    addOption(
        "--screenshot", true,
        "save a PNG of the frame (desktop: after about 1 s; headless: at the end)",
        [target](const std::string& v) {
            target().screenshot = v;
            return !v.empty();
        },
        "PATH");
    addOption(
        "--renderer", true,
        "auto (default: GL, unless its driver is a software rasteriser), gl or software",
        [target](const std::string& v) {
            if (v == "auto" || v == "software") {
                target().renderer = v;
            } else if (v == "gl") {
                // The command line says "gl", but the stored driver name is "opengl".
                target().renderer = "opengl";
            } else {
                return false;
            }
            return true;
        },
        "auto|gl|software");
    addOption("--help", false, "show this list and exit", [target](const std::string&) {
        target().help = true;
        return true;
    });
}

// Splits at the first 'x': "800x600" gives 800 and 600, while "800x600x2" fails because "600x2" is
// not all digits. `width` and `height` are written only once both numbers have passed, so a bad
// text leaves them as they were.
bool OptionParser::parseFrameSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    int w = 0, h = 0;
    const std::string ws = text.substr(0, x), hs = text.substr(x + 1);
    // Plain digits only: no sign, no spaces.
    for (const std::string* s : {&ws, &hs}) {
        if (s->empty() || s->find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
    }
    // The digit check lets through numbers too long for an int; parseNumber refuses those.
    if (!parseNumber(ws, w) || !parseNumber(hs, h) || w < 1 || w > 8192 || h < 1 || h > 8192) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

OptionParser::Result OptionParser::parse(int argc, const char* const* argv, RuntimeOptions& out) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        // Starts after the program name. A null entry becomes "", since a string cannot be built
        // from a null pointer.
        args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    return parse(args, out);
}

// Works from left to right and stops at the first error. `out` is not reset: fields no option
// names keep the caller's values, a repeated option overwrites the earlier one, and after an error
// the values stored so far remain.
OptionParser::Result OptionParser::parse(const std::vector<std::string>& args,
                                         RuntimeOptions& out) {
    _target = &out;
    _error.clear();
    auto fail = [this](const std::string& message) {
        _error = _program + ": " + message + " (see --help)";
        _target = nullptr;
        return Result::Error;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        if (name.rfind("--", 0) == 0) {
            // Only the first '=' splits, so "--assets=a=b" gives the name "--assets" and the value
            // "a=b".
            const size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                inlineValue = true;
            }
        }
        const Option* option = nullptr;
        for (const Option& o : _options) {
            if (o.name == name) {
                option = &o;
                break;
            }
        }
        if (option == nullptr) {
            return fail(name.rfind("-", 0) == 0 ? "unknown option " + name
                                                : "unexpected argument " + name);
        }
        if (option->takesValue && !inlineValue) {
            if (i + 1 >= args.size()) {
                return fail(name + " needs a value " + option->valueName);
            }
            // The next argument is taken whatever it looks like: in "--script --headless" the
            // script is "--headless". The increment keeps the loop from reading it again as an
            // option.
            value = args[++i];
        } else if (!option->takesValue && inlineValue) {
            return fail(name + " takes no value");
        }
        if (option->handler && !option->handler(value)) {
            return fail("bad value for " + name + ": '" + value + "'");
        }
    }
    _target = nullptr;
    // Help is decided after the last argument, so a bad option following --help still gives Error.
    return out.help ? Result::Help : Result::Run;
}

std::string OptionParser::helpText() const {
    std::string text = "Usage: " + _program + " [options]\n\nOptions:\n";
    size_t width = 0;
    std::vector<std::string> heads;
    for (const Option& o : _options) {
        heads.push_back(o.takesValue ? o.name + " " + o.valueName : o.name);
        // The widest head sets the help column. "--renderer auto|gl|software" has 27 characters,
        // so if it is the widest, "--help" with 6 gets 27 - 6 + 2 = 23 spaces.
        width = std::max(width, heads.back().size());
    }
    for (size_t i = 0; i < _options.size(); ++i) {
        text += "  " + heads[i] + std::string(width - heads[i].size() + 2, ' ') + _options[i].help +
                "\n";
    }
    return text;
}

bool applyRuntimeOptions(const RuntimeOptions& o) {
    if (!o.assets.empty()) {
        // Replaces the whole search list, so assets are then looked up in this directory alone.
        FileUtils::getInstance()->setSearchPaths({o.assets});
    }
    if (!o.dataDir.empty()) {
        FileUtils::getInstance()->setWritablePath(o.dataDir);
    }
    // Tests whether a value is present, not whether it is nonzero, so a seed of 0 is applied too.
    if (o.seed) {
        random::seed(*o.seed);
    }
    if (o.clock) {
        clock::pin(*o.clock);
    }
    if (!o.logPath.empty() && !setLogFile(o.logPath)) {
        log("cannot open the log file %s", o.logPath.c_str());
        return false;
    }
    // Logged after the log file is opened, so that the line reaches that file as well.
    if (!o.assets.empty()) {
        log("asset pack: %s", o.assets.c_str());
    }
    return true;
}

}  // namespace mf
