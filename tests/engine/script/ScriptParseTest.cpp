/*
 * Checks two kinds of text input: scripts, which parseScript() turns into a list of ScriptCommand
 * values, and command-line arguments, which OptionParser writes into RuntimeOptions. Both report
 * failure together with an error text, so the tests pair good input, compared field by field, with
 * bad input, judged mostly by its message. An error text has to fit on one line. Nothing is shared
 * between the tests; parsers, options and output lists are made inside them.
 */
#include <gtest/gtest.h>

#include "engine/platform/Options.h"
#include "engine/script/Script.h"

namespace mf {
namespace {

using K = ScriptCommand::Kind;

TEST(ScriptParse, GoodLinesGiveTheirCommands) {
    // Mixed into the good lines are forms the parser has to put up with: leading blanks, a comment
    // after the arguments, negative and exponent numbers, a carriage return before the newline and
    // a path with a blank in it.
    const std::string text =
        "# a comment line\n"
        "\n"
        "wait 1.5\n"
        "   tap 10 20   # trailing comment\n"
        "press -5 7.25\n"
        "move 1e2 3\n"
        "release 0 0\r\n"
        "drag 1 2 3 4 0.5\n"
        "key back\n"
        "screenshot out dir/shot 1.png\n"
        "state s.json\n"
        "resize 1386x640\n"
        "quit\n";
    std::vector<ScriptCommand> c;
    std::string error;
    ASSERT_TRUE(parseScript(text, c, error)) << error;
    ASSERT_EQ(c.size(), 11u);
    // kinds[i] belongs to command i, so a line added to the script needs its kind at the same
    // place here, and the fixed indexes below move with it.
    const K kinds[] = {K::Wait, K::Tap,        K::Press, K::Move,   K::Release, K::Drag,
                       K::Key,  K::Screenshot, K::State, K::Resize, K::Quit};
    for (size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(c[i].kind, kinds[i]) << "command " << i;
    }
    EXPECT_EQ(c[0].line, 3);
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    EXPECT_EQ(c[1].line, 4);
    EXPECT_FLOAT_EQ(c[1].x1, 10);
    EXPECT_FLOAT_EQ(c[1].y1, 20);
    EXPECT_FLOAT_EQ(c[2].x1, -5);
    EXPECT_FLOAT_EQ(c[2].y1, 7.25f);
    EXPECT_FLOAT_EQ(c[3].x1, 100);
    EXPECT_FLOAT_EQ(c[5].x2, 3);
    EXPECT_FLOAT_EQ(c[5].y2, 4);
    EXPECT_DOUBLE_EQ(c[5].seconds, 0.5);
    // The path is the rest of the line; cut at the first blank it would be just "out".
    EXPECT_EQ(c[7].path, "out dir/shot 1.png");
    EXPECT_EQ(c[8].path, "s.json");
    EXPECT_EQ(c[9].width, 1386);
    EXPECT_EQ(c[9].height, 640);
}

TEST(ScriptParse, KeyLinesTakeKeysByName) {
    const struct {
        // Several spellings share one code, and "AC Back" shows that a name may contain a blank.
        // These lines end without a newline, so a last line that lacks one must parse too.
        const char* line;
        KeyCode key;
    } cases[] = {
        {"key back", KeyCode::Back},      {"key Escape", KeyCode::Back},
        {"key BACKSPACE", KeyCode::Back}, {"key AC Back", KeyCode::Back},
        {"key space", KeyCode::Space},    {"key Return", KeyCode::Enter},
        {"key left", KeyCode::Left},      {"key Down", KeyCode::Down},
        {"key tab", KeyCode::Tab},        {"key F12", KeyCode::F12},
        {"key h", letterKey('h')},        {"key H", KeyCode('H')},
        {"key z", KeyCode::LetterZ},      {"key 0", KeyCode::Digit0},
    };
    for (const auto& c : cases) {
        std::vector<ScriptCommand> out;
        std::string error;
        ASSERT_TRUE(parseScript(c.line, out, error)) << c.line << ": " << error;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, K::Key) << c.line;
        EXPECT_EQ(out[0].key, c.key) << c.line;
    }
}

TEST(ScriptParse, BadLineNamesItsNumberAndGivesNothing) {
    struct Case {
        const char* line;
        const char* expect;  // part of the message
    };
    // The messages quote the offending word or give the expected form. Blanks alone after state do
    // not count as a path, and TAP is refused because command words are matched by case. A float
    // ends near 3.4e38, which puts -3.5e38 just outside.
    const Case cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"wait", "expected 'wait SECONDS'"},
        {"wait x", "'x' is not a number"},
        {"wait -1", "between 0 and 86400"},
        {"wait 1e9", "between 0 and 86400"},
        {"wait nan", "not a number"},
        {"wait inf", "not a number"},
        {"tap 1", "expected 'tap X Y'"},
        {"tap 1 2 3", "expected 'tap X Y'"},
        {"press 1 y", "'y' is not a number"},
        {"move 1,2", "expected 'move X Y'"},
        {"release", "expected 'release X Y'"},
        {"drag 1 2 3 4", "expected 'drag X1 Y1 X2 Y2 SECONDS'"},
        {"drag 1 2 3 4 -2", "between 0 and 86400"},
        // Finite as a double, infinite as the float a point is kept in.
        {"tap 1e39 2", "'1e39' is beyond the range of a point"},
        {"move 0 -3.5e38", "'-3.5e38' is beyond the range of a point"},
        {"drag 0 0 1e300 0 1", "'1e300' is beyond the range of a point"},
        {"key home", "expected 'key NAME'"},
        {"key", "expected 'key NAME'"},
        {"key hh", "expected 'key NAME'"},
        {"key ?", "expected 'key NAME'"},
        {"screenshot", "expected 'screenshot PATH'"},
        {"state   ", "expected 'state PATH'"},
        {"quit now", "expected 'quit' alone"},
        {"resize", "expected 'resize WxH'"},
        {"resize 0x640", "expected 'resize WxH'"},
        {"resize 1386 640", "expected 'resize WxH'"},
        {"resize 9000x640", "expected 'resize WxH'"},
        {"TAP 1 2", "unknown command 'TAP'"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptCommand> out;
        std::string error;
        // The bad line is the third of four: the comment before it counts towards the number, and
        // the valid wait must not stay behind in out, since one bad line voids the whole script.
        const std::string text = "wait 1\n# fine so far\n" + std::string(c.line) + "\nquit\n";
        EXPECT_FALSE(parseScript(text, out, error)) << c.line;
        EXPECT_TRUE(out.empty()) << c.line;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << c.line << " -> " << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.line << " -> " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(ScriptParse, MissingFileIsAnErrorNamingIt) {
    std::vector<ScriptCommand> out;
    std::string error;
    EXPECT_FALSE(loadScript("/nonexistent/dir/script.txt", out, error));
    EXPECT_NE(error.find("/nonexistent/dir/script.txt"), std::string::npos);
}

TEST(CommandLine, GoodOptionsFillTheRuntimeOptions) {
    OptionParser parser;
    std::string level;
    // The handler receives the value as text and stores it through a reference, so level has to
    // live as long as the parser may call it.
    parser.addOption("--level", true, "start at level N", [&](const std::string& v) {
        level = v;
        return !v.empty();
    });
    RuntimeOptions o;
    // --frame is joined to its value by an equals sign while the others take theirs from the next
    // argument; both forms must work in one command line.
    const auto r =
        parser.parse({"--headless", "--script", "a.txt", "--frame=800x600", "--assets", "/pack",
                      "--data-dir", "/d", "--seed", "42", "--clock", "1700000000", "--log", "l.txt",
                      "--screenshot", "s.png", "--level", "7"},
                     o);
    ASSERT_EQ(r, OptionParser::Result::Run) << parser.error();
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "a.txt");
    EXPECT_EQ(o.frameWidth, 800);
    EXPECT_EQ(o.frameHeight, 600);
    EXPECT_EQ(o.assets, "/pack");
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.clock, 1700000000);
    EXPECT_EQ(o.logPath, "l.txt");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(level, "7");
    EXPECT_FALSE(o.help);

    RuntimeOptions defaults;
    // The same parser runs again on fresh options: no arguments still means Run, and the fields
    // keep their starting values.
    ASSERT_EQ(parser.parse(std::vector<std::string>{}, defaults), OptionParser::Result::Run);
    EXPECT_EQ(defaults.frameWidth, 1136);
    EXPECT_EQ(defaults.frameHeight, 640);
    EXPECT_FALSE(defaults.headless);
}

TEST(CommandLine, BadArgumentsGiveOneLineErrors) {
    // A number must fill its whole argument: 12abc, a leading blank and a leading plus are
    // refused, though strtol would accept them. 8193 is one past the largest side, and 99999999999
    // does not fit in 32 bits.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"stray"},
        {"--frame", "800"},
        {"--frame", "0x600"},
        {"--frame", "8193x600"},
        {"--frame", "800x-6"},
        {"--frame", "800x600x2"},
        {"--frame", " 800x600"},
        {"--frame", "+800x600"},
        {"--frame"},
        {"--seed", "-1"},
        {"--seed", "12abc"},
        {"--seed", "99999999999"},
        {"--clock", "soon"},
        {"--headless=yes"},
        {"--script", ""},
    };
    for (const auto& args : cases) {
        // A new parser for each case keeps an earlier error text from passing for this one's.
        OptionParser parser;
        RuntimeOptions o;
        EXPECT_EQ(parser.parse(args, o), OptionParser::Result::Error) << args[0];
        EXPECT_FALSE(parser.error().empty());
        EXPECT_EQ(parser.error().find('\n'), std::string::npos);
    }
}

TEST(CommandLine, FrameSizeLimits) {
    int w = 0, h = 0;
    // Both ends of the range are valid, and one side out of range is enough to refuse the size.
    EXPECT_TRUE(OptionParser::parseFrameSize("1x1", w, h));
    EXPECT_TRUE(OptionParser::parseFrameSize("8192x8192", w, h));
    EXPECT_EQ(w, 8192);
    EXPECT_FALSE(OptionParser::parseFrameSize("8192x8193", w, h));
    EXPECT_FALSE(OptionParser::parseFrameSize("x", w, h));
    EXPECT_FALSE(OptionParser::parseFrameSize("", w, h));
}

TEST(CommandLine, HelpListsEveryOptionIncludingTheGamesOwn) {
    OptionParser parser;
    // The last argument is the placeholder that the help prints after the name, here "--ads
    // on|off|fail".
    parser.addOption(
        "--ads", true, "ads on, off or fail", [](const std::string&) { return true; },
        "on|off|fail");
    RuntimeOptions o;
    EXPECT_EQ(parser.parse({"--help"}, o), OptionParser::Result::Help);
    const std::string help = parser.helpText();
    for (const char* name : {"--headless", "--script FILE", "--frame WxH", "--assets DIR",
                             "--data-dir DIR", "--seed N", "--clock T", "--log PATH",
                             "--screenshot PATH", "--help", "--ads on|off|fail"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace mf
