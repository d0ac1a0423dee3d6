#include "tests/play/ToolsFixture.h"

#include "engine/scene/Scene.h"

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

}  // namespace
}  // namespace mf::test
