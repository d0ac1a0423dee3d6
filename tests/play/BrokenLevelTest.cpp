#include "tests/play/ToolsFixture.h"

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "model/Level.h"

namespace mf::test {
namespace {

class BrokenLevelTest : public ToolsFixture {};

// A level file that deals no table card, whatever its deck, is no level to win: the play
// screen goes back to the map and records nothing.
TEST_F(BrokenLevelTest, ALevelWithoutTableCardsGoesBackToTheMapAndRecordsNothing) {
    const struct {
        const char* name;
        const char* json;
    } cases[] = {
        {"unreadable", R"({"cards": [)"},
        {"no cards and no deck", R"({"cards": [], "deck": []})"},
        {"a deck and no cards", R"({"deck": [1, 2, 3]})"},
        {"a deck and an empty table", R"({"cards": [], "deck": [20, 21]})"},
        {"cards that are no list", R"({"cards": {"id": 1}, "deck": [1, 2]})"},
        {"only invalid entries", R"({"cards": [{"id": 0}, 7, {"id": "x"}], "deck": [5]})"},
    };
    int level = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++level;
        writeLevel(level, c.json);
        const LevelProgress before = store->GetLevelData(level);
        const int goldBefore = store->_gold;
        // Each case starts from the test's own scene, which the previous case left.
        Director::getInstance()->replaceScene(scene());
        frames(1);
        ASSERT_EQ(Director::getInstance()->getRunningScene(), scene());
        GameLayer* g = open(level);
        frames(5);
        EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "LevelSelect");
        EXPECT_FALSE(g->isResultShown());
        const LevelProgress after = store->GetLevelData(level);
        EXPECT_EQ(after.state, before.state);
        EXPECT_EQ(after.score, before.score);
        EXPECT_EQ(store->_gold, goldBefore);
        std::remove((tempDir() + "/level/level_a_" + std::to_string(level + 1) + ".json").c_str());
    }
}

// A table of thousands of cards is cut to the documented size with one line, and the covering
// of every overlapping pair is traced only when debug lines are asked for.
TEST_F(BrokenLevelTest, AHugeTableIsCutAndItsCollisionsAreDebugLines) {
    const int level = 43;
    std::string cards;
    for (int i = 0; i < 10000; ++i) {
        cards += std::string(i == 0 ? "" : ",") + R"({"id":)" + std::to_string(1 + i % 52) +
                 R"(,"x":500,"y":376})";
    }
    writeLevel(level, R"({"cards":[)" + cards + R"(],"deck":[1,2,3]})");
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        std::vector<std::string> lines;
        const int sink = addLogSink([&lines](const std::string& l) { lines.push_back(l); });
        setDebugLog(debug);
        GameLayer* g = open(level);
        setDebugLog(false);
        removeLogSink(sink);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->getFloatCardCount(), CLevel::kMaxTableCards);
        int cut = 0;
        int collisions = 0;
        for (const auto& l : lines) {
            cut += l.find("level_a_44.json has more than 200 table cards; cards[200]") !=
                   std::string::npos;
            collisions += l.rfind("collision ", 0) == 0;
        }
        EXPECT_EQ(cut, 1);
        // Every card lies on all the earlier ones.
        EXPECT_EQ(collisions, debug ? 200 * 199 / 2 : 0);
    }
    std::remove((tempDir() + "/level/level_a_44.json").c_str());
}

}  // namespace
}  // namespace mf::test
