/*
 * Checks which design size a frame's shape selects and how GameCfg turns JSON files into map
 * points, sword slots, texts and scales. The fixture replaces the search paths of the shared
 * FileUtils instance with one temporary folder and collects log lines through a sink; both are
 * undone in teardown. A test has to write map/map.json before it constructs a GameCfg, because the
 * constructor already reads that file and logs a failure.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "model/GameCfg.h"

namespace {

namespace fs = std::filesystem;

// The nearest width to height ratio decides, not the pixel count. For example, 1280 x 800 is 1.6,
// which is 0.1 from 1.5 but 0.175 from 1.775, so index 0 is chosen. Shapes outside the range
// settle on its ends: 800 x 800 on index 3 and 4000 x 1000 on index 2.
TEST(DesignSize, ChosenByTheFrameShape) {
    const struct {
        float w, h;
        int index;
    } cases[] = {
        {1920, 1080, 1},
        {2340, 1080, 2},
        {2048, 1536, 3},
        {1280, 800, 0},
        {960, 640, 0},
        {1136, 640, 1},
        {1386, 640, 2},
        {1024, 768, 3},
        {800, 800, 3},
        {4000, 1000, 2},
        // Halfway between 960 x 640 (1.5) and 1136 x 640 (1.775): the lower index wins.
        {1.6375f * 1000, 1000, 0},
        // Halfway between 1136 x 640 and 1386 x 640 (2.165625).
        {1970.3125f, 1000, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseDesignSizeIndex(c.w, c.h), c.index) << c.w << " x " << c.h;
    }
}

// A pack of its own, so each test decides what "map/map.json" holds.
class GameCfgTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("gamecfg-" + std::to_string(::getpid()));
        fs::create_directories(dir / "map");
        fs::create_directories(dir / "configs");
        saved = mf::FileUtils::getInstance()->getSearchPaths();
        mf::FileUtils::getInstance()->setSearchPaths({dir.string()});
        write("configs/lang-en.json", R"({"ok": "OK"})");
        // The sink captures this fixture, so it must be removed before the fixture is destroyed.
        sink = mf::addLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    void TearDown() override {
        mf::removeLogSink(sink);
        mf::FileUtils::getInstance()->setSearchPaths(saved);
        fs::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads it.
        std::ofstream(dir / name) << text;
    }
    fs::path dir;
    std::vector<std::string> saved;
    std::vector<std::string> lines;
    int sink = 0;
};

TEST_F(GameCfgTest, ReadsMapPointsAndFillsSwordSlots) {
    write("map/map.json", R"({"map1": [{"x": 10, "y": 20.5}, {"x": 3}], "map10": [{"y": 7}]})");
    GameCfg cfg;
    // The index is one less than the number in the key: 0 reads "map1" and 9 reads "map10". A
    // coordinate left out becomes 0, and an index without a list gives an empty result.
    const auto kind0 = cfg.getMapNodePos(0);
    ASSERT_EQ(kind0.size(), 2u);
    EXPECT_EQ(kind0[0], mf::Vec2(10, 20.5f));
    EXPECT_EQ(kind0[1], mf::Vec2(3, 0));
    EXPECT_EQ(cfg.getMapNodePos(9).size(), 1u);
    EXPECT_TRUE(cfg.getMapNodePos(4).empty());
    EXPECT_TRUE(cfg.getMapNodePos(10).empty());

    cfg.setScreenKind(1);
    cfg.initSwordPos();
    EXPECT_FLOAT_EQ(cfg.getSwordSlot(0).x, 768);
    EXPECT_FLOAT_EQ(cfg.getSwordSlot(0).y, 15);
    EXPECT_FLOAT_EQ(cfg.getSwordSlot(0).rotation, -15);
    EXPECT_FLOAT_EQ(cfg.getSwordSlot(12).x, 1034);
    EXPECT_FLOAT_EQ(cfg.getSwordSlot(12).y, 14);
    EXPECT_FLOAT_EQ(cfg.getSwordSlot(12).rotation, 13);
    EXPECT_EQ(cfg.getLocalizationString("ok"), "OK");
}

TEST_F(GameCfgTest, FullScreenScaleByScreenKind) {
    write("map/map.json", "{}");
    GameCfg cfg;
    // Kind 2 is the ratio of two design widths, about 1.22.
    const float expected[] = {1.0f, 1.0f, 1386.0f / 1136.0f, 1.2f};
    for (int kind = 0; kind < 4; ++kind) {
        cfg.setScreenKind(kind);
        EXPECT_NEAR(cfg.getFullScreenScale(), expected[kind], 1e-6) << "kind " << kind;
    }
}

TEST_F(GameCfgTest, BrokenMapFileIsLoggedAndLeavesUsableSizes) {
    const std::string cases[] = {
        R"({"map1": [)",
        // Nested far past any stack: refused, never recursed into.
        std::string(300000, '[') + std::string(300000, ']'),
        R"({"map1": [{"x": 1.8e308, "y": 1}]})",  // infinite once read
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        write("map/map.json", text);
        write("configs/lang-en.json", R"({"ok": "fine"})");
        // Clearing comes before construction, so the count below covers only what this GameCfg
        // logs.
        lines.clear();
        GameCfg cfg;
        int logged = 0;
        for (const auto& l : lines) {
            // rfind with position 0 matches only at the start of the line, so this counts lines
            // with that prefix.
            logged += l.rfind("read json file map/map.json failed because of ", 0) == 0;
        }
        EXPECT_EQ(logged, 1);
        EXPECT_TRUE(cfg.getMapNodePos(0).empty());
        // The game still has a design size to start with, and its texts.
        EXPECT_EQ(cfg.getDesignSize(), mf::Size(1136, 640));
        EXPECT_EQ(cfg.getLocalizationString("ok"), "fine");
    }
}

}  // namespace
