#include <gtest/gtest.h>

#include <string>

#include "engine/render/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "play/GameHeader.h"
#include "tests/play/ToolsFixture.h"
#include "ui/ModelLayer.h"
#include "ui/Settings.h"

namespace {

using mf::test::onMap;
using mf::test::ToolsFixture;

class PauseTest : public ToolsFixture {
protected:
    // Level 40: three table cards in a row and six in the deck.
    void openLevel() {
        writeLevel(40, rowLevel(3, 6));
        open(40);
    }
    // The faces of the table, the deck and the waste pile, in order.
    std::string deal() const {
        std::string faces;
        for (const auto& [id, c] : game->getFloatCards()) {
            faces += std::to_string(c->getCardInfo().number) + ",";
        }
        for (const auto* list : {&game->getDeckCards(), &game->getWasteCards()}) {
            for (CardNode* c : *list) {
                faces += std::to_string(c->getCardInfo().number) + ",";
            }
        }
        return faces;
    }
    int dumpedDeckCount() { return dump()["game"]["deckCount"].GetInt(); }
    std::string shownDeckCount() const { return game->deckCountLabel->getString(); }
    void pressBack() {
        events()->keyPressed(mf::KeyCode::Back);
        events()->keyReleased(mf::KeyCode::Back);
        frames(1);
    }
    mf::ui::Button* panelButton(const char* name) const {
        auto* modal = static_cast<ModelLayer*>(game->getPausePanel());
        if (modal == nullptr || modal->getModelNode() == nullptr) {
            return nullptr;
        }
        return modal->getModelNode()->getChildByName<mf::ui::Button>(name);
    }
    void press(const char* name) {
        mf::ui::Button* b = panelButton(name);
        ASSERT_NE(b, nullptr) << name;
        tapNode(b);
    }
    // Everything a paused screen must keep as it is: the board state with the header's score
    // and gold, every card's place, the busy counters and the store.
    std::string frozenState() const {
        return game->dumpState() + "|" + std::to_string(game->lightningTimer);
    }
};

TEST_F(PauseTest, TheDeckCountFollowsDrawsUndoAndFiveMore) {
    openLevel();
    // The deal opened the waste pile with one deck card.
    EXPECT_EQ(dumpedDeckCount(), 5);
    EXPECT_EQ(shownDeckCount(), "5");
    tapNode(game->leftDeckPicture);
    frames(40);
    EXPECT_EQ(dumpedDeckCount(), 4);
    EXPECT_EQ(shownDeckCount(), "4");
    tapNode(game->rightDeckPicture);
    frames(40);
    EXPECT_EQ(dumpedDeckCount(), 5);
    EXPECT_EQ(shownDeckCount(), "5");
    for (int i = 0; i < 5; ++i) {
        tapNode(game->leftDeckPicture);
        frames(40);
    }
    EXPECT_EQ(dumpedDeckCount(), 0);
    EXPECT_FALSE(game->deckCountLabel->isVisible());
    game->Add5MoreCard();
    frames(200);
    EXPECT_EQ(dumpedDeckCount(), int(game->getBoard().deck().size()));
    EXPECT_GT(dumpedDeckCount(), 0);
    EXPECT_EQ(shownDeckCount(), std::to_string(dumpedDeckCount()));
    EXPECT_TRUE(game->deckCountLabel->isVisible());
}

TEST_F(PauseTest, NothingMovesOrChangesWhilePaused) {
    openLevel();
    store->SetGold(30);
    // A card in flight and points on their way to the header when the pause comes.
    setNumber(table(1), top()->getCardInfo().number % 13 + 1);
    tapNode(table(1));
    pressBack();
    ASSERT_TRUE(game->isPaused());
    EXPECT_TRUE(dump()["game"]["paused"].GetBool());
    const std::string before = frozenState();
    const std::string storedGold = store->storage().get("gold").value_or("");
    const std::string storedLevels = store->_levelStorage->GetJsonString().value_or("");

    frames(600);
    EXPECT_EQ(frozenState(), before);
    EXPECT_EQ(store->storage().get("gold").value_or(""), storedGold);
    EXPECT_EQ(store->_levelStorage->GetJsonString().value_or(""), storedLevels);
    // The back key closes the panel again, and the screen goes on where it stood.
    pressBack();
    EXPECT_FALSE(game->isPaused());
    EXPECT_FALSE(dump()["game"]["paused"].GetBool());
    frames(200);
    EXPECT_NE(frozenState(), before);
    EXPECT_GT(dump()["game"]["score"].GetInt(), 0);
}

TEST_F(PauseTest, ThePanelsButtons) {
    openLevel();
    pressBack();
    press("btn_resume");
    EXPECT_FALSE(game->isPaused());
    EXPECT_FALSE(mf::Director::getInstance()->isPaused());

    // Leaving a level that is still going asks first; staying comes back to the panel.
    pressBack();
    press("btn_map");
    EXPECT_NE(panelButton("btn_leave"), nullptr);
    EXPECT_FALSE(onMap());
    press("btn_stay");
    EXPECT_NE(panelButton("btn_resume"), nullptr);
    press("btn_map");
    press("btn_leave");
    frames(2);
    EXPECT_TRUE(onMap());
    EXPECT_FALSE(mf::Director::getInstance()->isPaused());
}

TEST_F(PauseTest, RestartDealsTheLevelAgainWithNothingCarriedOver) {
    openLevel();
    const std::string firstDeal = deal();
    // Play a card and draw one: points, a combo, a shorter deck, an undo log.
    setNumber(table(1), top()->getCardInfo().number % 13 + 1);
    tapNode(table(1));
    frames(120);
    tapNode(game->leftDeckPicture);
    frames(120);
    ASSERT_GT(game->getBoard().score(), 0);
    pressBack();
    press("btn_restart");
    frames(70);
    game = find<GameLayer>();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->isPaused());
    EXPECT_FALSE(mf::Director::getInstance()->isPaused());
    EXPECT_EQ(game->getLevelIndex(), 40);
    EXPECT_EQ(game->getBoard().score(), 0);
    EXPECT_EQ(game->getBoard().comboCount(), 0);
    EXPECT_EQ(game->getFloatCardCount(), 3);
    EXPECT_EQ(dumpedDeckCount(), 5);
    EXPECT_TRUE(game->getUndoLog().size() <= 1);
    EXPECT_EQ(dump()["game"]["score"].GetInt(), 0);
    // A new shuffle: the faces are not those of the first deal.
    EXPECT_NE(deal(), firstDeal);
}

TEST_F(PauseTest, TheMusicHoldsWhilePausedAndGoesOnAfter) {
    openLevel();
    // A track of its own (an earlier test may have left the level's asked for already); the
    // null back-end ends effects at once, so what stays active is the track.
    mf::Singleton<MusicManager>::getInstance()->playBackGroundMusic(1);
    const std::vector<int> ids = mf::AudioEngine::activeIds();
    ASSERT_EQ(ids.size(), 1u);
    const int music = ids.back();
    pressBack();
    sounds->clearRecord();
    EXPECT_EQ(mf::AudioEngine::getState(music), mf::AudioState::Paused);
    EXPECT_TRUE(sounds->musicHeld());
    // Minimised and back while paused: the track still holds.
    mf::AudioEngine::pauseAll();
    mf::AudioEngine::resumeAll();
    EXPECT_EQ(mf::AudioEngine::getState(music), mf::AudioState::Paused);
    // The panel's buttons still click.
    press("btn_resume");
    EXPECT_EQ(played("sound/btn_click.mp3"), 1);
    // The same track goes on, not a new one.
    EXPECT_EQ(mf::AudioEngine::getState(music), mf::AudioState::Playing);
    EXPECT_FALSE(sounds->musicHeld());
    EXPECT_EQ(played(".mp3"), 1);
}

TEST_F(PauseTest, TheSettingsHomeButtonAsksBeforeLeavingALevelInProgress) {
    openLevel();
    auto pressHome = [this] {
        tapNode(game->settingButton->getCheckBox());
        frames(20);  // the switches fan out from the home button
        auto* home = find<SettingNode>() != nullptr
                         ? find<SettingNode>()->findDescendant("btn_home")
                         : nullptr;
        ASSERT_NE(home, nullptr);
        tapNode(home);
    };
    pressHome();
    EXPECT_FALSE(onMap());
    EXPECT_EQ(find<SettingNode>(), nullptr);
    EXPECT_TRUE(game->isPaused());
    ASSERT_NE(panelButton("btn_leave"), nullptr);
    press("btn_stay");
    press("btn_resume");
    EXPECT_FALSE(game->isPaused());
    pressHome();
    press("btn_leave");
    frames(2);
    EXPECT_TRUE(onMap());
    EXPECT_FALSE(mf::Director::getInstance()->isPaused());
    EXPECT_FALSE(mf::AudioEngine::isMusicPaused());
}

}  // namespace
