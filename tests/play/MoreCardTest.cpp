#include "play/MoreCard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/play/ToolsFixture.h"
#include "ui/DesktopAdPlugin.h"
#include "ui/ModelLayer.h"
#include "ui/RewardClip.h"

namespace {

using mf::test::ToolsFixture;

class MoreCardTest : public ToolsFixture {
protected:
    // Three free cards, the first of them a 13, and a deck of one card that the deal draws, so
    // the end button shows at once.
    void openEmptyDeck() {
        writeLevel(1, rowLevel(3, 1));
        open(1);
        ASSERT_TRUE(game->deckCards.empty());
        ASSERT_TRUE(game->getEndButton()->isVisible());
        setNumber(table(1), 13);
        setNumber(table(2), 4);
        setNumber(table(3), 8);
    }
    // Taps the end button and lets the dialog drop into place.
    MoreCard* openDialog() {
        tapNode(game->getEndButton());
        frames(80);
        dialog = find<MoreCard>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    void useVideo(AdMode mode) {
        installDesktopAdPlugin(mode);
        AdPlugin::getInstance()->setListener(AdDelegate::getInstance());
        AdPlugin::getInstance()->init();
        frames(2);
    }
    // The five bats have landed (1.2 s of delays and 2.5 s of flight).
    void landBats() { frames(240); }
    void expectFiveMore() {
        EXPECT_EQ(find<MoreCard>(), nullptr);
        EXPECT_FALSE(game->isResultShown());
        EXPECT_FALSE(game->getEndButton()->isVisible());
        EXPECT_EQ(game->getBoard().pendingBatCards(), 0);
        EXPECT_EQ(game->flyingBats, 0);
        ASSERT_EQ(game->deckCards.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            const CardNode* card = game->deckCards[size_t(i)];
            EXPECT_EQ(card->getCardInfo().fromDeck, 1);
            EXPECT_FALSE(card->isFront());
            EXPECT_EQ(card->getPosition(), game->getDeckCardPosi(i));
        }
        // The last to land is drawn first and fits the first free card: 13 is followed by 1.
        EXPECT_EQ(game->deckCards.back()->getCardInfo().number, 1);
        EXPECT_EQ(played("sound/batfly.mp3"), 1);
        EXPECT_EQ(played("sound/bomb.mp3"), 5);
    }

    MoreCard* dialog = nullptr;
};

TEST_F(MoreCardTest, FiftyGoldBuysFiveCardsOnceHoweverFastTheTaps) {
    openEmptyDeck();
    store->SetGold(50);
    openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTitle()->getString(), "3 CARDS LEFT");
    sounds->clearRecord();

    // Two taps in one frame and a third in the next.
    const mf::Vec2 at = centreOf(dialog->getContinueButton());
    events()->touchBegan(1, at);
    events()->touchEnded(1, at);
    events()->touchBegan(2, at);
    events()->touchEnded(2, at);
    frames(1);
    events()->touchBegan(3, at);
    events()->touchEnded(3, at);
    frames(1);
    EXPECT_EQ(store->_gold, 0);
    EXPECT_EQ(store->storage().get("gold"), std::optional<std::string>("0"));

    landBats();
    expectFiveMore();
    EXPECT_EQ(store->_gold, 0);
}

TEST_F(MoreCardTest, BelowFiftyGoldContinueDoesNothingAndCancelEndsTheLevel) {
    openEmptyDeck();
    store->SetGold(49);
    openDialog();
    ASSERT_NE(dialog, nullptr);
    tapNode(dialog->getContinueButton());
    EXPECT_EQ(find<MoreCard>(), dialog);
    EXPECT_EQ(store->_gold, 49);

    tapNode(dialog->getCancelButton());
    EXPECT_EQ(find<MoreCard>(), nullptr);
    EXPECT_TRUE(game->isResultShown());
    EXPECT_TRUE(game->deckCards.empty());
    EXPECT_EQ(store->_gold, 49);
}

// A double tap on END: the second tap lands outside the dialog while it drops in and must
// not close it, which would end the level.
TEST_F(MoreCardTest, TwoQuickTapsOnEndLeaveTheDialogOpen) {
    openEmptyDeck();
    const mf::Vec2 end = centreOf(game->getEndButton());
    tap(end);
    frames(9);  // 0.15 s
    ASSERT_NE(find<MoreCard>(), nullptr);
    tap(end);
    frames(80);
    EXPECT_NE(find<MoreCard>(), nullptr);
    EXPECT_FALSE(game->isResultShown());
}

// The dialog takes the keys: the arrows walk its buttons with the ring and Enter presses the
// one in the ring, while a playable card on the table below stays put.
TEST_F(MoreCardTest, KeysWalkTheDialogsButtonsAndPlayNothingBelow) {
    openEmptyDeck();
    store->SetGold(49);
    game->stageFace(game->wasteCards.back(), game->wasteCards.back()->getCardInfo().suit, 12);
    openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* modal = dynamic_cast<ModelLayer*>(dialog->getParent());
    ASSERT_NE(modal, nullptr);
    auto key = [&](mf::KeyCode k) {
        events()->keyPressed(k);
        events()->keyReleased(k);
        frames(1);
    };
    std::set<mf::ui::Widget*> visited;
    for (mf::KeyCode k : {mf::KeyCode::Right, mf::KeyCode::Right, mf::KeyCode::Left,
                          mf::KeyCode::Down, mf::KeyCode::Up}) {
        key(k);
        ASSERT_NE(modal->keyFocus().focused(), nullptr);
        visited.insert(modal->keyFocus().focused());
    }
    EXPECT_EQ(visited.count(dialog->getContinueButton()), 1u);
    EXPECT_EQ(visited.count(dialog->getCancelButton()), 1u);
    EXPECT_EQ(game->getFocusId(), -1) << "the table's focus did not move";

    // Continue without the gold does nothing; cancel ends the level.
    auto focusOn = [&](mf::ui::Widget* target) {
        for (int i = 0; i < 4 && modal->keyFocus().focused() != target; ++i) {
            key(i < 2 ? mf::KeyCode::Left : mf::KeyCode::Right);
        }
        ASSERT_EQ(modal->keyFocus().focused(), target);
    };
    focusOn(dialog->getContinueButton());
    key(mf::KeyCode::Enter);
    EXPECT_EQ(find<MoreCard>(), dialog);
    EXPECT_EQ(store->_gold, 49);
    EXPECT_NE(table(1), nullptr);
    focusOn(dialog->getCancelButton());
    key(mf::KeyCode::Space);
    EXPECT_EQ(find<MoreCard>(), nullptr);
    EXPECT_TRUE(game->isResultShown());
    EXPECT_NE(table(1), nullptr);
}

TEST_F(MoreCardTest, LeavingThePlayScreenWithTheDialogOpenNeitherDealsNorEndsTheLevel) {
    openEmptyDeck();
    store->SetGold(50);
    openDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string records = store->_levelStorage->GetJsonString().value();
    mf::Director::getInstance()->replaceScene(mf::Scene::create());
    frames(2);
    EXPECT_FALSE(game->isResultShown());
    EXPECT_EQ(game->getBoard().pendingBatCards(), 0);
    EXPECT_EQ(store->_gold, 50);
    EXPECT_EQ(store->_levelStorage->GetJsonString(), records);
    EXPECT_FALSE(AdDelegate::getInstance()->hasRewardCallback());
}

TEST_F(MoreCardTest, TheVideoButtonShowsOnlyWhenAVideoIsReady) {
    const struct {
        AdMode mode;
        bool shown;
        float continueX;
        float priceX;  // "coin_num", over the continue button
    } cases[] = {{AdMode::On, true, 165, 186},
                 {AdMode::Off, false, 300, 321},
                 {AdMode::Fail, false, 300, 321}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        useVideo(c.mode);
        dialog = MoreCard::create(3);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getAdButton()->isVisible(), c.shown);
        EXPECT_FLOAT_EQ(dialog->getContinueButton()->getPositionX(), c.continueX);
        EXPECT_FLOAT_EQ(dialog->getRoot()->getChildByName("coin_num")->getPositionX(), c.priceX);
        EXPECT_FLOAT_EQ(dialog->getContentSize().width, 600);
    }
}

TEST_F(MoreCardTest, AWatchedVideoGivesFiveCardsAndAClosedOneNothing) {
    openEmptyDeck();
    useVideo(AdMode::On);
    openDialog();
    ASSERT_NE(dialog, nullptr);
    const int total = AdDelegate::getInstance()->getTotalReward();

    // Closed early: no reward, the dialog stays.
    tapNode(dialog->getAdButton());
    ASSERT_NE(desktopAdPlugin()->getClip(), nullptr);
    frames(60);
    desktopAdPlugin()->getClip()->close();
    frames(2);
    EXPECT_EQ(find<MoreCard>(), dialog);
    EXPECT_FALSE(dialog->isGranted());
    EXPECT_EQ(AdDelegate::getInstance()->getTotalReward(), total);

    // Watched to the end, once the next video has loaded.
    ASSERT_TRUE(AdPlugin::getInstance()->isAvailable("video"));
    sounds->clearRecord();
    tapNode(dialog->getAdButton());
    frames(int(RewardClip::kSeconds * 60) + 10);
    EXPECT_EQ(AdDelegate::getInstance()->getTotalReward(), total + 1);
    EXPECT_FALSE(AdDelegate::getInstance()->hasRewardCallback());
    EXPECT_EQ(store->_gold, 0);
    landBats();
    expectFiveMore();

    // A reward that comes after the dialog has gone changes only the total.
    AdDelegate::getInstance()->reward("video", "coin", 1);
    frames(240);
    EXPECT_EQ(AdDelegate::getInstance()->getTotalReward(), total + 2);
    EXPECT_EQ(game->deckCards.size(), 5u);
    EXPECT_EQ(game->getBoard().pendingBatCards(), 0);
    EXPECT_EQ(store->_gold, 0);
}

}  // namespace
