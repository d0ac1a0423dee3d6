#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/ui/ImageView.h"
#include "progress/RulesShown.h"
#include "tests/play/ToolsFixture.h"
#include "view/RulePanels.h"

namespace {

using mf::test::ToolsFixture;

// The play screen over level files of its own, levels 1 to 6 only, so that which level is the
// first to have an obstacle is decided by these files alone.
class RulesTest : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        const std::filesystem::path levels = std::filesystem::path(dir()) / "level";
        std::filesystem::create_directories(levels);
        const std::string ice = card(2, 30, 41) + card(3, 31, 31);
        const std::string files[] = {
            rowLevel(3, 6),
            rowLevel(1, 6, ice),
            rowLevel(1, 6, ice + card(4, 32, 22)),
            rowLevel(1, 6, card(2, 105, 0) + card(3, 33, 32)),
            rowLevel(1, 6, card(2, 34, 33) + card(3, 35, 43)),
            // A card lying on the first: the first may become a sword.
            rowLevel(1, 6, ",{\"x\":150,\"y\":290,\"r\":0,\"id\":36,\"prop\":0}"),
        };
        for (size_t i = 0; i < std::size(files); ++i) {
            std::ofstream(levels / ("level_a_" + std::to_string(i + 1) + ".json")) << files[i];
        }
        mf::FileUtils::getInstance()->setSearchPaths({dir(), tempDir(), MOONFOLD_TEST_ASSETS});
    }
    static const std::string& dir() {
        static const std::string d = tempDir() + "/rules";
        return d;
    }
    // A table entry in slot `slot` of the row (120 apart, as rowLevel lays them).
    static std::string card(int slot, int id, int prop) {
        return ",{\"x\":" + std::to_string(140 + 120 * (slot - 1)) +
               ",\"y\":300,\"r\":0,\"id\":" + std::to_string(id) +
               ",\"prop\":" + std::to_string(prop) + "}";
    }
    // Stores the set of topics shown as `bits` and plays `level` until its rules have shown.
    void openWith(int level, const char* bits) {
        store->storage().set("rulesShown", bits);
        open(level);
        frames(200);
    }
    RuleTopic panelTopic() const {
        auto* panel = dynamic_cast<RulePanel*>(game->getRulePanel());
        return panel != nullptr ? panel->getTopic() : RuleTopic::FirstMove;
    }
    void draw() {
        tapNode(game->leftDeckPicture);
        frames(40);
    }
};

// Each obstacle's panel on the first level that has it, not on a later one, and never twice.
TEST_F(RulesTest, AnObstaclesPanelShowsOnItsFirstLevelOnce) {
    const struct {
        int level;
        RuleTopic topic;
    } cases[] = {
        {1, RuleTopic::IceAndSnow},
        // Ice again: only the ivy is new here.
        {2, RuleTopic::Ivy},
        {3, RuleTopic::RocksAndHammer},
        {4, RuleTopic::RiceAndRedSnow},
    };
    for (const auto& c : cases) {
        // Everything shown but the first move and the swords (bits 0 and 5).
        openWith(c.level, "33");
        ASSERT_NE(game->getRulePanel(), nullptr) << c.level;
        EXPECT_EQ(panelTopic(), c.topic) << c.level;
        EXPECT_TRUE(game->getPendingRules().empty()) << c.level;
        EXPECT_TRUE(isRuleShown(*store, c.topic)) << c.level;
        // The panel takes no touch: the draw goes through, and takes the panel away.
        const size_t deck = game->getDeckCards().size();
        draw();
        EXPECT_EQ(game->getDeckCards().size(), deck - 1) << c.level;
        EXPECT_EQ(game->getRulePanel(), nullptr) << c.level;
        const std::string shown = store->storage().get("rulesShown").value_or("");

        // The same level again with that set: nothing more to show.
        scene()->removeAllChildrenWithCleanup(true);
        openWith(c.level, shown.c_str());
        EXPECT_EQ(game->getRulePanel(), nullptr) << c.level;
        scene()->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(RulesTest, TheSwordsPanelShowsOnTheFirstLevelThatPlantsOne) {
    openWith(5, "31");
    bool planted = false;
    for (const auto& [id, c] : game->getFloatCards()) {
        planted = planted || c->getCardInfo().suit == SuitSword;
    }
    ASSERT_TRUE(planted);
    EXPECT_EQ(panelTopic(), RuleTopic::Swords);
    // A level without a sword shows nothing of it, even before it was shown.
    scene()->removeAllChildrenWithCleanup(true);
    openWith(0, "31");
    EXPECT_EQ(game->getRulePanel(), nullptr);
    EXPECT_FALSE(isRuleShown(*store, RuleTopic::Swords));
}

// The guide on the first level: a playable card, then the deck, each step done by doing it.
TEST_F(RulesTest, TheGuidePointsAtAPlayableCardThenAtTheDeck) {
    auto pointer = [this]() -> mf::Node* {
        return game->getGuide() != nullptr ? game->getGuide()->getChildByName("guide_pointer")
                                           : nullptr;
    };
    store->storage().set("rulesShown", "62");
    open(0);
    // Only the middle card fits the pile's top.
    const int topNumber = top()->getCardInfo().number;
    setNumber(table(1), (topNumber + 5) % 13 + 1);
    setNumber(table(2), topNumber % 13 + 1);
    setNumber(table(3), (topNumber + 7) % 13 + 1);
    frames(200);
    ASSERT_EQ(game->getGuideStep(), 1);
    ASSERT_NE(pointer(), nullptr);
    EXPECT_FLOAT_EQ(pointer()->getPositionX(), table(2)->getPositionX());
    EXPECT_TRUE(isRuleShown(*store, RuleTopic::FirstMove));

    tapNode(table(2));
    frames(60);
    ASSERT_EQ(game->getGuideStep(), 2);
    ASSERT_NE(pointer(), nullptr);
    EXPECT_NEAR(pointer()->getPositionX(), game->getDeckPos().x, 60);
    draw();
    EXPECT_EQ(game->getGuideStep(), 0);
    EXPECT_EQ(game->getGuide(), nullptr);

    // Once shown, never again.
    scene()->removeAllChildrenWithCleanup(true);
    open(0);
    frames(200);
    EXPECT_EQ(game->getGuideStep(), 0);

    // With no card to play, the guide starts at the deck.
    store->storage().set("rulesShown", "62");
    scene()->removeAllChildrenWithCleanup(true);
    open(0);
    for (int id = 1; id <= 3; ++id) {
        setNumber(table(id), (top()->getCardInfo().number + 5) % 13 + 1);
    }
    frames(200);
    EXPECT_EQ(game->getGuideStep(), 2);
}

}  // namespace
