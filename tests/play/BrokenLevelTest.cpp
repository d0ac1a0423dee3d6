#include "tests/play/ToolsFixture.h"

#include "engine/scene/Scene.h"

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

}  // namespace
}  // namespace mf::test
