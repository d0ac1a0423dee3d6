#include "tests/play/ToolsFixture.h"

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "model/Level.h"

namespace mf::test {
namespace {

class BrokenLevelTest : public ToolsFixture {};

// A level file that cannot be read deals nothing; leaving it must not count as a win.
TEST_F(BrokenLevelTest, ALevelWithoutCardsGoesBackToTheMapAndRecordsNothing) {
    const int level = 41;
    writeLevel(level, R"({"cards": [)");
    const LevelProgress before = store->GetLevelData(level);
    open(level);
    frames(5);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "LevelSelect");
    const LevelProgress after = store->GetLevelData(level);
    EXPECT_EQ(after.state, before.state);
    EXPECT_EQ(after.score, before.score);
    std::remove((tempDir() + "/level/level_a_42.json").c_str());
}

// A level with deck cards but an empty table still ends at once through the result screen.
TEST_F(BrokenLevelTest, ADeckWithoutATableStillEndsTheLevel) {
    const int level = 42;
    writeLevel(level, R"({"deck": [1, 2, 3]})");
    GameLayer* g = open(level);
    EXPECT_TRUE(g->isResultShown());
    std::remove((tempDir() + "/level/level_a_43.json").c_str());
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
