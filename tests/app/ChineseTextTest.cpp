// The game in Chinese, played through the real program: every screen and dialog shows words of
// the Chinese text file, and no character is drawn without a glyph.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/LocalStorage.h"
#include "tests/support/ReadFile.h"

namespace {

namespace fs = std::filesystem;

using mf::test::readAll;

// Words in Latin letters that belong in Chinese mode too: the level prefix, the game's name
// and the tool count's "x".
bool hasEnglishWords(std::string text) {
    static const std::regex allowed("Lv\\.|Moonfold|x(?=[0-9])");
    text = std::regex_replace(text, allowed, "");
    return std::regex_search(text, std::regex("[A-Za-z]"));
}

// The texts of the visible nodes of a dump's tree.
void visibleTexts(const rapidjson::Value& node, std::vector<std::string>& out) {
    if (!node.IsObject() || !node["visible"].GetBool()) {
        return;
    }
    if (node.HasMember("text")) {
        out.emplace_back(node["text"].GetString());
    }
    for (const auto& child : node["children"].GetArray()) {
        visibleTexts(child, out);
    }
}

class ChineseTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("moonfold_zh_" + std::to_string(long(::getpid())));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program in Chinese with `lines` as its script; each "state NAME" line writes
    // dir/NAME.json. Returns the log.
    std::string run(const std::vector<std::string>& lines, const std::string& options) {
        std::ofstream script(dir / "script.txt");
        for (const std::string& l : lines) {
            if (l.rfind("state ", 0) == 0) {
                script << "state " << (dir / (l.substr(6) + ".json")).string() << "\n";
            } else {
                script << l << "\n";
            }
        }
        script.close();
        const fs::path log = dir / "log.txt";
        const std::string command =
            "env -u LC_ALL -u LC_MESSAGES TZ=UTC LANGUAGE=zh_CN LANG=zh_CN.UTF-8 " +
            std::string(MOONFOLD_BINARY_DIR) + "/moonfold --headless" +
            " --seed 3 --clock 1700000000 --ads off --data-dir " + (dir / "data").string() +
            " --script " + (dir / "script.txt").string() + " " + options + " > " + log.string() +
            " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << readAll(log).substr(0, 2000);
        return readAll(log);
    }
    // Reads dir/NAME.json, checks its dialog on top and that all it shows is Chinese.
    void expectChinese(const std::string& name, const char* topDialog) {
        SCOPED_TRACE(name);
        rapidjson::Document dump;
        dump.Parse(readAll(dir / (name + ".json")).c_str());
        ASSERT_FALSE(dump.HasParseError());
        if (topDialog != nullptr) {
            const auto& layers = dump["modalLayers"].GetArray();
            ASSERT_FALSE(layers.Empty());
            EXPECT_STREQ(layers[layers.Size() - 1]["kind"].GetString(), topDialog);
        }
        std::vector<std::string> texts;
        visibleTexts(dump["tree"], texts);
        EXPECT_FALSE(texts.empty());
        for (const std::string& t : texts) {
            EXPECT_FALSE(hasEnglishWords(t)) << "\"" << t << "\"";
        }
    }
    static void expectEveryGlyph(const std::string& log) {
        EXPECT_EQ(log.find("has no glyph"), std::string::npos) << log.substr(
            log.find("has no glyph") - std::min<size_t>(log.find("has no glyph"), 80), 200);
    }

    fs::path dir;
};

// Welcome, exit dialog, map with the rate dialog, the unlock and prepare dialogs, the notice of
// a locked level and the settings panel.
TEST_F(ChineseTextTest, TheStartScreensTheMapAndItsDialogs) {
    {
        // Nine levels passed: the rate dialog opens and level 10 waits for its gold. The map
        // opens on the page of levels 9 to 16.
        mf::LocalStorage store;
        ASSERT_TRUE(store.open((dir / "data" / "data.db").string()));
        std::string records = "{\"lvls\":[";
        for (int i = 0; i < 9; ++i) {
            records += std::string(i ? "," : "") + "{\"score\":100,\"stat\":6}";
        }
        store.set("lvls", records + "]}");
        store.set("scrollx", "-1136");
        store.close();
    }
    const std::string log = run(
        {
            "wait 2.5",  "state welcome", "key back",    "wait 1.5",       "state exit",
            "tap 10 10", "wait 0.5",      "tap 568 140", "wait 2",         "state rate",
            "key back",  "wait 0.3",      "tap 221 225", "wait 1.5",       "state unlock",
            "key back",  "wait 0.3",      "tap 104 310", "wait 1.5",       "state prepare",
            "key back",  "wait 0.3",      "tap 358 186", "wait 0.3",       "state notice",
            "wait 3",    "tap 50 50",     "wait 0.5",    "state settings", "quit",
        },
        "");
    expectChinese("welcome", nullptr);
    expectChinese("exit", "ExitNode");
    expectChinese("rate", "RateNode");
    expectChinese("unlock", "UnlockNode");
    expectChinese("prepare", "LevelPrepare");
    expectChinese("notice", nullptr);
    EXPECT_NE(readAll(dir / "notice.json").find("\"type\":\"ToastNode\""), std::string::npos);
    expectChinese("settings", "SettingNode");
    expectEveryGlyph(log);
}

// The play screen, the dead-deal panel and the five-more-cards dialog once the deck is used up,
// and the result screen.
TEST_F(ChineseTextTest, ThePlayScreenFiveMoreCardsAndTheResult) {
    std::vector<std::string> lines = {"wait 2", "state play"};
    // The deck of level 1, drawn to the end: all its cards but the one laid on the waste pile.
    rapidjson::Document level;
    level.Parse(readAll(fs::path(MOONFOLD_TEST_ASSETS) / "level" / "level_a_1.json").c_str());
    ASSERT_TRUE(level.IsObject() && level.HasMember("deck") && level["deck"].IsArray());
    const int draws = static_cast<int>(level["deck"].Size()) - 1;
    for (int i = 0; i < draws; ++i) {
        lines.insert(lines.end(), {"tap 477 74", "wait 0.7"});
    }
    // With the deck gone no star is left: the hint's dead-deal panel, closed by the back key.
    lines.insert(lines.end(), {"key h", "wait 0.3", "state dead", "key back", "wait 0.3"});
    lines.insert(lines.end(), {"tap 434 74", "wait 1.5", "state more", "tap 10 10", "wait 2.5",
                               "state result", "quit"});
    const std::string log = run(lines, "--level 0");
    expectChinese("play", nullptr);
    expectChinese("dead", nullptr);
    EXPECT_NE(readAll(dir / "dead.json").find("\"dead_deal_panel\""), std::string::npos);
    expectChinese("more", "MoreCard");
    expectChinese("result", nullptr);
    EXPECT_NE(readAll(dir / "result.json").find("\"result\":{"), std::string::npos);
    expectEveryGlyph(log);
}

// The daily calendar from the map and the daily deal's play screen with its par.
TEST_F(ChineseTextTest, TheDailyCalendarAndTheDailyDeal) {
    const std::string log = run({"wait 2", "tap 1080 588", "wait 1.5", "state calendar",
                                 "tap 746 190", "wait 2.5", "state daily", "quit"},
                                "--map");
    expectChinese("calendar", "DailyCalendar");
    expectChinese("daily", nullptr);
    rapidjson::Document daily;
    daily.Parse(readAll(dir / "daily.json").c_str());
    ASSERT_TRUE(daily.IsObject() && daily.HasMember("game"));
    EXPECT_STREQ(daily["game"]["daily"]["date"].GetString(), "2023-11-14");
    expectEveryGlyph(log);
}

}  // namespace
