#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/Rules.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "play/GameHeader.h"
#include "tests/play/ToolsFixture.h"
#include "ui/Settings.h"

namespace {

using mf::test::ToolsFixture;

class ToolsTest : public ToolsFixture {
protected:
    // Card 5 lies on card 1; 2, 3, 4 and 5 are free.
    void openRemoveLevel() {
        writeLevel(1, rowLevel(4, 3, R"(,{"x":160,"y":320,"r":0,"id":9})"));
        open(1);
        ASSERT_TRUE(game->isCovered(table(1)));
        setNumber(top(), 1);
        for (const auto& [id, card] : game->floatCards) {
            setNumber(card, 7);
        }
    }
    void checkRemoveBox() { tapNode(game->getToolHeader()->getRemoveBox()); }

    // Everything remove mode switches off, in one list.
    std::vector<std::pair<std::string, bool>> touches() const {
        GameHeaderLeft* header = game->getToolHeader();
        return {{"remove box", header->getRemoveBox()->isTouchEnabled()},
                {"refresh button", header->getRefreshButton()->isTouchEnabled()},
                {"settings", game->settingButton->getCheckBox()->isTouchEnabled()},
                {"deck", game->leftDeckPicture->isTouchEnabled()},
                {"waste", game->rightDeckPicture->isTouchEnabled()},
                {"end button", game->getEndButton()->isTouchEnabled()}};
    }
    void expectTouches(bool on) const {
        for (const auto& [name, enabled] : touches()) {
            EXPECT_EQ(enabled, on) << name;
        }
    }
    // Out of remove mode: no dimming, the box unchecked, every card at its own z-order and
    // every control taking touches again.
    void expectBoardRestored() const {
        EXPECT_FALSE(game->isRemoveMode());
        EXPECT_EQ(game->getChildByTag(411), nullptr);
        EXPECT_FALSE(game->getToolHeader()->getRemoveFlag());
        for (const auto& [id, card] : game->floatCards) {
            EXPECT_EQ(card->getLocalZOrder(), id + 10) << "card " << id;
        }
        expectTouches(true);
        EXPECT_FALSE(dump()["removeMode"].GetBool());
    }
};

TEST_F(ToolsTest, RemoveANonMatchingCardThenUndoIt) {
    openRemoveLevel();
    store->SetRemove(1);
    const size_t deckBefore = game->deckCards.size();

    checkRemoveBox();
    ASSERT_TRUE(game->isRemoveMode());
    mf::Node* dim = game->getChildByTag(411);
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->getLocalZOrder(), 410);
    for (const auto& [id, card] : game->floatCards) {
        EXPECT_EQ(card->getLocalZOrder(), id == 1 ? 11 : 412) << "card " << id;
    }
    expectTouches(false);
    EXPECT_TRUE(dump()["removeMode"].GetBool());

    // Neither the deck nor an empty spot nor the covered card ends remove mode.
    tap(game->getDeckPos());
    tap(mf::Vec2(560, 80));
    tap(table(1)->getPosition() + mf::Vec2(-30, 0));
    EXPECT_EQ(game->deckCards.size(), deckBefore);
    EXPECT_TRUE(game->isRemoveMode());
    EXPECT_EQ(store->_remove, 1);

    CardNode* removed = table(3);
    tap(removed->getPosition());
    frames(60);
    EXPECT_EQ(table(3), nullptr);
    EXPECT_EQ(top(), removed);
    EXPECT_EQ(store->_remove, 0);
    EXPECT_EQ(game->undoLog.size(), 1u);
    expectBoardRestored();

    // Undo brings the card back; the tool stays spent.
    tap(game->getWastePos());
    frames(60);
    EXPECT_EQ(table(3), removed);
    EXPECT_EQ(store->_remove, 0);
    expectBoardRestored();
}

TEST_F(ToolsTest, EveryWayOutOfRemoveModeRestoresTheBoard) {
    const std::vector<std::pair<const char*, std::function<void(GameLayer*)>>> exits = {
        // Entering twice stacks nothing that a single exit would leave behind.
        {"entered twice",
         [](GameLayer* g) {
             g->DeleteCard();
             g->clearDelStatus();
         }},
        // The level ends while the tool is armed: the tool is not spent.
        {"level ends", [](GameLayer* g) { g->ShowGameScore(); }},
    };
    for (const auto& [name, leave] : exits) {
        SCOPED_TRACE(name);
        openRemoveLevel();
        store->SetRemove(1);
        checkRemoveBox();
        ASSERT_TRUE(game->isRemoveMode());
        leave(game);
        frames(2);
        expectBoardRestored();
        EXPECT_EQ(store->_remove, 1);
        game->removeFromParent();
        frames(1);
    }
}

TEST_F(ToolsTest, RefreshShufflesFacesOnlyAndKeepsEveryRelation) {
    // 1 and 2 side by side under 3; a hammer card and a sword card apart; 6 plain.
    writeLevel(2, R"({"cards":[
        {"x":460,"y":300,"r":0,"id":1},{"x":540,"y":300,"r":0,"id":2},
        {"x":500,"y":360,"r":5,"id":3},{"x":150,"y":200,"r":0,"id":105},
        {"x":850,"y":200,"r":0,"id":106},{"x":700,"y":420,"r":-8,"id":4}],"deck":[20,21,22]})");
    open(2);
    const int plainFaces[] = {3, 5, 9, 11};
    int k = 0;
    for (int id : {1, 2, 3, 6}) {
        setNumber(table(id), plainFaces[k++]);
    }
    ASSERT_EQ(table(4)->getCardInfo().suit, SuitHammer);
    ASSERT_EQ(table(5)->getCardInfo().suit, SuitSword);
    struct Seen {
        CardSuit suit;
        int number;
        std::set<int32_t> coveredBy;
        int belowCount;
        bool front;
        PropCardType prop;
        mf::Vec2 position;
        float rotation;
    };
    auto look = [](const CardNode* c) {
        const CardInfo& i = c->getCardInfo();
        return Seen{i.suit,       i.number, i.coveredBy,      i.belowCount,
                    c->isFront(), i.prop,   c->getPosition(), c->getRotation()};
    };
    std::map<int, Seen> before;
    for (const auto& [id, card] : game->floatCards) {
        before[id] = look(card);
    }
    std::multiset<std::pair<int, int>> plainBefore;
    for (int id : {1, 2, 3, 6}) {
        plainBefore.insert({int(before[id].suit), before[id].number});
    }
    tap(game->getDeckPos());
    frames(40);
    ASSERT_FALSE(game->undoLog.empty());

    // Two taps, one refresh: the second comes while the first runs and takes no tool.
    store->SetRefresh(2);
    sounds->clearRecord();
    mf::ui::Button* refresh = game->getToolHeader()->getRefreshButton();
    tapNode(refresh);
    EXPECT_EQ(store->_refresh, 1);
    frames(20);
    tapNode(refresh);
    EXPECT_EQ(store->_refresh, 1);

    // Off the screen right, left, up and down in turn, faces not yet changed.
    frames(30);  // 0.9 s since the first tap
    const mf::Size win = mf::Director::getInstance()->getWinSize();
    const mf::Vec2 away[4] = {{win.width, 0}, {-win.width, 0}, {0, win.height}, {0, -win.height}};
    k = 0;
    for (const auto& [id, card] : game->floatCards) {
        EXPECT_EQ(card->getPosition(), before[id].position + away[k++ % 4]) << "card " << id;
        EXPECT_EQ(card->getCardInfo().number, before[id].number);
    }

    // A card still in flight takes no tap.
    frames(20);
    setNumber(top(), table(6)->getCardInfo().number % 13 + 1);
    tap(table(6)->getPosition());
    EXPECT_NE(table(6), nullptr);

    frames(40);  // past 1.8 s: every card is back where it lay
    EXPECT_TRUE(game->undoLog.empty());
    std::multiset<std::pair<int, int>> plainAfter;
    for (const auto& [id, card] : game->floatCards) {
        const Seen now = look(card);
        const Seen& was = before[id];
        EXPECT_EQ(now.coveredBy, was.coveredBy) << "card " << id;
        EXPECT_EQ(now.belowCount, was.belowCount) << "card " << id;
        EXPECT_EQ(now.front, was.front) << "card " << id;
        EXPECT_EQ(now.prop, was.prop) << "card " << id;
        EXPECT_EQ(now.position, was.position) << "card " << id;
        EXPECT_FLOAT_EQ(now.rotation, was.rotation) << "card " << id;
        if (now.suit == SuitHammer || now.suit == SuitSword) {
            EXPECT_EQ(now.number, was.number) << "card " << id;
            EXPECT_EQ(now.suit, was.suit) << "card " << id;
        } else {
            plainAfter.insert({int(now.suit), now.number});
        }
    }
    EXPECT_EQ(plainAfter, plainBefore);
    EXPECT_EQ(played("sound/use-wildcard.mp3"), 1);
    EXPECT_EQ(played("sound/cards-move.mp3"), 1);

    // Touches are back once the cards are.
    setNumber(top(), table(6)->getCardInfo().number % 13 + 1);
    tap(table(6)->getPosition());
    EXPECT_EQ(table(6), nullptr);
}

}  // namespace
