/*
 * Turns script text into a list of commands, all or nothing. A file's text is split into lines,
 * each line loses its '#' comment and outer blanks, and what is left becomes one command whose
 * kind decides which fields are filled. Problems travel upward as strings, where empty means
 * success, and each level adds its context: first the line number, then the file path. Nothing is
 * kept between calls.
 */
#include "engine/script/Script.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/input/Keys.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Options.h"

namespace mf {

namespace {

// The longest a single wait or drag may last, in seconds (a day): larger values are typing
// mistakes, and would overflow the frame counter.
constexpr double kMaxSeconds = 86400;

// Accepts a word only if strtod consumes all of it, so "1.5" passes and "1.5x" fails. The finite
// test refuses "inf", "nan" and overflowing input such as "1e999". `out` may be changed even when
// the result is false.
bool toNumber(const std::string& s, double& out) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// Stripping '\r' matters for files with CRLF line ends, since getline removes only the '\n'. An
// all-blank string gives "".
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) {
        return "";
    }
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Parses one non-blank line without its comment; "" on success, else what is wrong.
std::string parseLine(const std::string& text, ScriptCommand& c) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    std::vector<std::string> args;
    for (std::string a; in >> a;) {
        args.push_back(a);
    }
    // Demands exactly `count` numbers and lets the count choose the fields: 2 fills the first
    // point, 5 fills both points and the seconds, 1 fills the seconds alone. The fields are
    // written only once every argument has parsed.
    auto numbers = [&](size_t count, const char* usage) -> std::string {
        if (args.size() != count) {
            return std::string("expected '") + usage + "'";
        }
        // Room for the longest form, a drag; a larger count would run past the array.
        double v[5] = {};
        for (size_t i = 0; i < count; ++i) {
            if (!toNumber(args[i], v[i])) {
                return "'" + args[i] + "' is not a number";
            }
            // Points are kept as floats: a larger coordinate would become infinite.
            const bool point = count == 2 || (count == 5 && i < 4);
            if (point && std::fabs(v[i]) > double(std::numeric_limits<float>::max())) {
                return "'" + args[i] + "' is beyond the range of a point";
            }
        }
        if (count == 2) {
            c.x1 = float(v[0]);
            c.y1 = float(v[1]);
        } else if (count == 5) {
            c.x1 = float(v[0]);
            c.y1 = float(v[1]);
            c.x2 = float(v[2]);
            c.y2 = float(v[3]);
            c.seconds = v[4];
        } else {
            c.seconds = v[0];
        }
        return "";
    };
    // Reads c.seconds, so it has to run after numbers() has succeeded. Both ends are allowed: 0 is
    // valid, and 86400 comes to 5,184,000 frames at 60 per second.
    auto seconds = [&]() -> std::string {
        if (c.seconds < 0 || c.seconds > kMaxSeconds) {
            return "seconds must be between 0 and 86400";
        }
        return "";
    };
    using K = ScriptCommand::Kind;
    if (word == "wait") {
        c.kind = K::Wait;
        std::string e = numbers(1, "wait SECONDS");
        return e.empty() ? seconds() : e;
    }
    if (word == "tap" || word == "press" || word == "move" || word == "release") {
        c.kind = word == "tap"     ? K::Tap
                 : word == "press" ? K::Press
                 : word == "move"  ? K::Move
                                   : K::Release;
        // The temporary usage string lives until the end of this full expression, so its pointer
        // stays valid throughout the call.
        return numbers(2, (word + " X Y").c_str());
    }
    if (word == "drag") {
        c.kind = K::Drag;
        std::string e = numbers(5, "drag X1 Y1 X2 Y2 SECONDS");
        return e.empty() ? seconds() : e;
    }
    if (word == "key") {
        c.kind = K::Key;
        // A key name of more than one word ("ac back") comes as several arguments.
        std::string name;
        // Joining with single spaces means that extra blanks between the words of a name do not
        // matter.
        for (const std::string& a : args) {
            name += (name.empty() ? "" : " ") + a;
        }
        c.key = keyFromName(name);
        if (c.key == KeyCode::Unknown) {
            return "expected 'key NAME' with a key name (back, escape, space, return, tab, left, "
                   "right, up, down, f12, a letter or a digit)";
        }
        return "";
    }
    if (word == "button") {
        // A controller button, pressed as the key it acts as.
        c.kind = K::Button;
        // The name is checked separately because a known button may have no key: Unknown is then a
        // valid result, which the player skips, and not an error as it is for 'key'.
        if (args.size() != 1 || !isControllerButtonName(args[0])) {
            return "expected 'button NAME' with a controller button name (a, b, x, y, dpup, ...)";
        }
        c.key = keyForControllerButton(args[0]);
        return "";
    }
    if (word == "resize") {
        c.kind = K::Resize;
        // The count is tested first, so args[0] exists when it is parsed.
        if (args.size() != 1 || !OptionParser::parseFrameSize(args[0], c.width, c.height)) {
            return "expected 'resize WxH' with both sizes from 1 to 8192";
        }
        return "";
    }
    if (word == "screenshot" || word == "state") {
        // The line arrives trimmed, so the first match of the word is at its start. "screenshot
        // out/my shot.png" gives "out/my shot.png", with inner spaces kept as written.
        c.kind = word == "state" ? K::State : K::Screenshot;
        // The path is the rest of the line, so it may hold spaces.
        c.path = trim(text.substr(text.find(word) + word.size()));
        if (c.path.empty()) {
            return "expected '" + word + " PATH'";
        }
        return "";
    }
    if (word == "quit") {
        c.kind = K::Quit;
        return args.empty() ? "" : "expected 'quit' alone";
    }
    return "unknown command '" + word + "'";
}

}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    out.clear();
    std::vector<ScriptCommand> commands;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so the number matches what a text editor shows.
        ++number;
        std::string line = raw;
        // The cut is made at the first '#' wherever it stands, so a path cannot contain one.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        line = trim(line);
        if (line.empty()) {
            continue;
        }
        ScriptCommand c;
        c.line = number;
        const std::string problem = parseLine(line, c);
        if (!problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        commands.push_back(std::move(c));
    }
    out = std::move(commands);
    return true;
}

bool loadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string& error) {
    std::string text;
    if (!FileUtils::readFile(path, text)) {
        error = "cannot read the script " + path;
        return false;
    }
    if (!parseScript(text, out, error)) {
        error = "script " + path + ", " + error;
        return false;
    }
    return true;
}

}  // namespace mf
