#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "model/GameCfg.h"
#include "play/GameHeader.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "tests/play/SceneFlowStandIn.h"
#include "tests/support/EngineFixture.h"
#include "view/CardNode.h"

namespace {

namespace fs = std::filesystem;

// One directory for the whole test program: the store, once opened, stays where it was.
const std::string& tempDir() {
    static const std::string dir = [] {
        const fs::path p =
            fs::temp_directory_path() / ("moonfold_play_" + std::to_string(long(::getpid())));
        fs::create_directories(p / "level");
        return p.string();
    }();
    return dir;
}

// The real play screen on the headless engine, over level files written by the test into a
// temporary directory searched before the asset pack.
class PlayScreenTest : public mf::test::EngineFixture {
protected:
    void SetUp() override {
        mf::FileUtils* files = mf::FileUtils::getInstance();
        files->setSearchPaths({tempDir(), MOONFOLD_TEST_ASSETS});
        files->setWritablePath(tempDir());
        EngineFixture::SetUp();
        // The store, the sound manager and the texture cache outlive a test on purpose.
        skipLeakCheck();
        mf::test::installPlaySceneFlow();
        GameCfg::getInstance()->initSwordPos();
        UserData* store = mf::Singleton<UserData>::getInstance();
        const std::set<int32_t> held = store->GetSwords();
        for (int n : held) {
            store->DelSword(n);
        }
        store->SetRemove(0);
        store->SetRefresh(0);
    }
    void TearDown() override {
        game = nullptr;
        EngineFixture::TearDown();
        mf::clock::pin(std::nullopt);
    }

    static void writeLevel(int levelIndex, const std::string& json) {
        std::ofstream(tempDir() + "/level/level_a_" + std::to_string(levelIndex + 1) + ".json")
            << json;
    }

    // Builds the play screen with the clock pinned (which pins the shuffle and every draw
    // after it) and lets the deal finish.
    GameLayer* open(int levelIndex, int64_t clock = 1700000000) {
        mf::clock::pin(clock);
        mf::random::seed(7);
        game = GameLayer::create(levelIndex);
        EXPECT_NE(game, nullptr);
        scene()->addChild(game);
        frames(70);
        return game;
    }
    void settle() { frames(100); }

    mf::EventDispatcher* events() const {
        return mf::Director::getInstance()->getEventDispatcher();
    }
    void tap(const mf::Vec2& p, const mf::Vec2& releaseAt) {
        events()->touchBegan(0, p);
        frames(1);
        if (!(releaseAt == p)) {
            events()->touchMoved(0, releaseAt);
            frames(1);
        }
        events()->touchEnded(0, releaseAt);
        frames(1);
    }
    void tap(const mf::Vec2& p) { tap(p, p); }
    void tapCard(int id) { tap(table(id)->getPosition()); }
    void tapDeck() { tap(game->getDeckPos()); }
    void tapWaste() { tap(game->getWastePos()); }
    CardNode* table(int id) const {
        auto it = game->floatCards.find(id);
        return it == game->floatCards.end() ? nullptr : it->second;
    }
    CardNode* top() const { return game->wasteCards.empty() ? nullptr : game->wasteCards.back(); }
    // Stages a card's number on the board and on the screen.
    void setNumber(CardNode* card, int number) const {
        game->stageFace(card, card->getCardInfo().suit, number);
    }
    const std::vector<int>& increments() const { return game->scoreHeader->getIncrements(); }

    // Every card view of the layer is in exactly one place (the found hammer, faded out, may
    // be in none), and no counter is below zero.
    void expectConsistent() const {
        for (mf::Node* child : game->getChildren()) {
            auto* card = dynamic_cast<CardNode*>(child);
            if (card == nullptr) {
                continue;
            }
            const int id = card->getCardInfo().id;
            int places = 0;
            auto fit = game->floatCards.find(id);
            places += fit != game->floatCards.end() && fit->second == card;
            places += int(std::count(game->deckCards.begin(), game->deckCards.end(), card));
            places += int(std::count(game->wasteCards.begin(), game->wasteCards.end(), card));
            places += int(std::count(game->swordRow.begin(), game->swordRow.end(), card));
            if (card->getCardInfo().suit == SuitHammer && card->getOpacity() == 0) {
                EXPECT_EQ(places, 0) << "found hammer";
            } else {
                EXPECT_EQ(places, 1)
                    << "card id " << id << " number " << card->getCardInfo().number;
            }
        }
        for (int c : {game->movingCards, game->movingSwords, game->poppingCards, game->flyingBats,
                      game->hammers, game->flyingScores, game->flyingGold}) {
            EXPECT_GE(c, 0);
        }
    }

    GameLayer* game = nullptr;
};

// Cards laid out in a row 120 apart (never overlapping), all plain.
std::string rowLevel(int count, int deckCount, const std::string& extra = "") {
    std::string cards;
    for (int i = 0; i < count; ++i) {
        cards += (i ? "," : "") + std::string("{\"x\":") + std::to_string(140 + 120 * i) +
                 ",\"y\":300,\"r\":0,\"id\":" + std::to_string(i + 1) + ",\"prop\":0}";
    }
    cards += extra;
    std::string deck;
    for (int i = 0; i < deckCount; ++i) {
        deck += (i ? "," : "") + std::to_string(20 + i);
    }
    return "{\"cards\":[" + cards + "],\"deck\":[" + deck + "]}";
}

TEST_F(PlayScreenTest, DealCoversAndTurnsCardsByTheRules) {
    // 1 and 2 side by side, 3 over both, 4 over all three, 5 and 6 at the same spot, 7 rocks
    // lying on nothing.
    writeLevel(1, R"({"cards":[
        {"x":460,"y":300,"r":0,"id":1},{"x":540,"y":300,"r":0,"id":2},
        {"x":500,"y":400,"r":0,"id":3},{"x":500,"y":350,"r":0,"id":4},
        {"x":150,"y":200,"r":10,"id":5},{"x":150,"y":200,"r":10,"id":6},
        {"x":850,"y":200,"r":0,"id":7,"prop":32}],"deck":[20,21]})");
    open(1);
    EXPECT_EQ(table(1)->getCardInfo().coveredBy, (std::set<int>{3, 4}));
    EXPECT_EQ(table(3)->getCardInfo().coveredBy, (std::set<int>{4}));
    EXPECT_EQ(table(4)->getCardInfo().belowCount, 3);
    EXPECT_EQ(table(5)->getCardInfo().coveredBy, (std::set<int>{6}));
    EXPECT_EQ(table(6)->getCardInfo().belowCount, 1);
    const bool faceUp[] = {false, false, false, true, false, true, false};
    for (int id = 1; id <= 7; ++id) {
        EXPECT_EQ(table(id)->isFront(), faceUp[id - 1]) << "card " << id;
        EXPECT_EQ(game->isCovered(table(id)), !faceUp[id - 1]) << "card " << id;
    }
    EXPECT_NE(table(7)->getPropSprite(), nullptr);
    EXPECT_EQ(table(6)->getPosition(), mf::Vec2(150 - 500 + 568, 320 + 376 - 200));
    EXPECT_FLOAT_EQ(table(6)->getRotation(), 10);
    // The deck's first card was drawn; the other waits at the back of the deck.
    EXPECT_EQ(game->wasteCards.size(), 1u);
    EXPECT_EQ(game->deckCards.size(), 1u);
    EXPECT_TRUE(game->undoLog.empty());
    expectConsistent();

    // A covered card takes no touch; playing the top card uncovers the ones below.
    setNumber(table(4), top()->getCardInfo().number % 13 + 1);
    tapCard(1);
    EXPECT_EQ(table(1)->getParent(), game);
    EXPECT_NE(table(1), nullptr);
    tapCard(4);
    settle();
    EXPECT_EQ(table(4), nullptr);
    EXPECT_TRUE(table(3)->isFront());
    EXPECT_FALSE(table(1)->isFront());
    expectConsistent();
}

TEST_F(PlayScreenTest, CombosScoreGoldDeckBonusAndTheEnd) {
    writeLevel(1, rowLevel(7, 4));
    open(1);
    setNumber(top(), 1);
    for (int id = 1; id <= 7; ++id) {
        setNumber(table(id), id + 1);
    }
    // A tap that moves 10 or more does nothing; a card that does not match only hops.
    tap(table(1)->getPosition(), table(1)->getPosition() + mf::Vec2(10, 0));
    EXPECT_NE(table(1), nullptr);
    tapCard(3);
    settle();
    EXPECT_NE(table(3), nullptr);
    EXPECT_EQ(game->getBoard().comboCount(), 0);

    for (int id = 1; id <= 6; ++id) {
        tapCard(id);
        EXPECT_EQ(table(id), nullptr) << id;
        settle();
        expectConsistent();
    }
    EXPECT_EQ(increments(), (std::vector<int>{100, 110, 120, 130, 140, 150}));
    EXPECT_EQ(game->GetGold(), 6);
    EXPECT_EQ(game->getBoard().comboCount(), 6);

    // The last card clears the table: the deck's 3 cards fly off as a bonus and only when
    // the last has landed does the level end.
    tapCard(7);
    EXPECT_TRUE(game->floatCards.empty());
    EXPECT_TRUE(game->deckCards.empty());
    EXPECT_EQ(game->flyingScores, 4);
    EXPECT_TRUE(game->undoLog.empty());
    frames(60);
    EXPECT_FALSE(game->isResultShown());
    frames(150);
    EXPECT_TRUE(game->isResultShown());
    EXPECT_EQ(game->GetScore(), 100 + 110 + 120 + 130 + 140 + 150 + 150 + 3 * 100);
    EXPECT_EQ(game->GetGold(), 7);
    expectConsistent();
}

TEST_F(PlayScreenTest, ACardStillTurningTakesNoTap) {
    // 2 lies on 1 straight above the waste pile: 2's flight lands before 1 has turned over.
    writeLevel(1, R"({"cards":[{"x":569,"y":400,"id":1},{"x":569,"y":420,"id":2}],
        "deck":[20,21]})");
    open(1);
    setNumber(top(), 5);
    setNumber(table(2), 6);
    setNumber(table(1), 7);
    tapCard(2);
    frames(22);
    ASSERT_EQ(game->movingCards, 0);
    ASSERT_TRUE(table(1)->isTurning());
    tapCard(1);
    ASSERT_NE(table(1), nullptr);
    settle();
    tapCard(1);
    EXPECT_EQ(table(1), nullptr);
}

TEST_F(PlayScreenTest, DrawUndoAndTheEndButton) {
    writeLevel(1, rowLevel(2, 3));
    open(1);
    CardNode* next = game->deckCards.back();
    tapDeck();
    settle();
    EXPECT_EQ(top(), next);
    EXPECT_TRUE(next->isFront());
    EXPECT_EQ(game->undoLog.size(), 1u);
    tapDeck();
    settle();
    EXPECT_TRUE(game->deckCards.empty());
    EXPECT_TRUE(game->getEndButton()->isVisible());
    EXPECT_EQ(game->getEndButton()->getTitleText(), "END");
    // Drawing from an empty deck does nothing (the "END" button now covers the deck).
    game->popDeckCard(false);
    EXPECT_EQ(game->wasteCards.size(), 3u);

    tapWaste();
    settle();
    EXPECT_FALSE(game->getEndButton()->isVisible());
    tapWaste();
    settle();
    EXPECT_EQ(game->deckCards.size(), 2u);
    EXPECT_EQ(game->deckCards.back(), next);
    EXPECT_FALSE(next->isFront());
    EXPECT_TRUE(game->undoLog.empty());
    // Undo with nothing to undo changes nothing; the next draw is the same card again.
    tapWaste();
    settle();
    EXPECT_EQ(game->deckCards.size(), 2u);
    tapDeck();
    settle();
    EXPECT_EQ(top(), next);
    expectConsistent();
}

// The whole level from the keys alone: arrows move the focus along the free cards, Enter
// and Space play, D draws, Z undoes, and after a play the focus moves on to the
// nearest free card, as the dump shows.
TEST_F(PlayScreenTest, KeysAloneMoveTheFocusDrawUndoAndPlayToTheEnd) {
    using K = mf::KeyCode;
    writeLevel(1, rowLevel(5, 3));
    open(1);
    auto key = [&](K k) {
        events()->keyPressed(k);
        events()->keyReleased(k);
        frames(1);
    };
    EXPECT_EQ(game->getFocusId(), -1) << "no focus before a key";
    EXPECT_NE(game->dumpState().find("\"focus\":null"), std::string::npos);

    // The first arrow picks the free card nearest the deck; more arrows walk the row and stop
    // at its end; up and down find nothing in a single row.
    int nearest = 1;
    for (int id = 2; id <= 5; ++id) {
        if (table(id)->getPosition().distance(game->getDeckPos()) <
            table(nearest)->getPosition().distance(game->getDeckPos())) {
            nearest = id;
        }
    }
    key(K::Right);
    EXPECT_EQ(game->getFocusId(), nearest);
    for (int i = 0; i < 6; ++i) {
        key(K::Left);
    }
    EXPECT_EQ(game->getFocusId(), 1);
    key(K::Up);
    key(K::Down);
    EXPECT_EQ(game->getFocusId(), 1);
    key(K::Right);
    EXPECT_EQ(game->getFocusId(), 2);
    EXPECT_NE(game->dumpState().find("\"focus\":2"), std::string::npos);

    // D draws, Z takes draws back.
    key(K('D'));
    settle();
    EXPECT_EQ(game->deckCards.size(), 1u);
    key(K('Z'));
    settle();
    key(K('Z'));
    settle();
    EXPECT_EQ(game->deckCards.size(), 2u);

    setNumber(top(), 1);
    for (int id = 1; id <= 5; ++id) {
        setNumber(table(id), id + 1);
    }
    // A card that does not match stays; a play hands the focus to the nearest free card.
    key(K::Enter);
    settle();
    EXPECT_NE(table(2), nullptr);
    key(K::Left);
    key(K::Space);
    settle();
    EXPECT_EQ(table(1), nullptr);
    EXPECT_EQ(game->getFocusId(), 2);
    for (int id = 2; id <= 5; ++id) {
        EXPECT_EQ(game->getFocusId(), id);
        key(K::Enter);
        settle();
        EXPECT_EQ(table(id), nullptr) << id;
    }
    EXPECT_EQ(game->getFocusId(), -1) << "nothing left to focus";
    frames(300);
    EXPECT_TRUE(game->isResultShown());
    expectConsistent();
}

// A node's rectangle on the screen (rotation ignored).
mf::Rect screenRect(const mf::Node* n) {
    const mf::Rect box = n->getBoundingBox();
    const mf::Node* parent = n->getParent();
    const mf::Vec2 a = parent->convertToWorldSpace(box.origin);
    const mf::Vec2 b = parent->convertToWorldSpace(
        mf::Vec2(box.origin.x + box.size.width, box.origin.y + box.size.height));
    return mf::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                    std::fabs(b.y - a.y));
}

// What the screen shows over the board hides nothing the player needs: the undo hint stays off
// the top waste card, and the five-more-cards dialog's gold count stands over the screen's own
// gold counter (one gold count at a time), clear of the tool buttons.
TEST_F(PlayScreenTest, OverlaysHideNeitherTheWasteCardNorTheToolButtons) {
    writeLevel(1, rowLevel(2, 3));
    open(1);
    tapDeck();
    settle();
    ASSERT_NE(game->undoHint, nullptr);
    ASSERT_NE(top(), nullptr);
    EXPECT_FALSE(screenRect(game->undoHint).intersectsRect(screenRect(top())));

    game->openMoreCard();
    frames(80);
    GoldLabel* total = nullptr;
    for (mf::Node* layer : mf::Director::getInstance()->getRunningScene()->getChildren()) {
        for (mf::Node* child : layer->getChildren()) {
            if (auto* g = dynamic_cast<GoldLabel*>(child)) {
                total = g;
            }
        }
    }
    ASSERT_NE(total, nullptr);
    const mf::Rect pill = screenRect(total);
    EXPECT_FALSE(pill.intersectsRect(screenRect(game->getToolHeader())));
    // The part of the screen's gold counter inside the window lies under the pill.
    const mf::Size win = mf::Director::getInstance()->getWinSize();
    const mf::Rect counter = screenRect(game->goldHeader);
    const float right = std::min(counter.origin.x + counter.size.width, win.width);
    const float topEdge = std::min(counter.origin.y + counter.size.height, win.height);
    EXPECT_LE(pill.origin.x, counter.origin.x);
    EXPECT_LE(pill.origin.y, counter.origin.y + 4);
    EXPECT_GE(pill.origin.x + pill.size.width, right - 4);
    EXPECT_GE(pill.origin.y + pill.size.height, topEdge - 4);
}

TEST_F(PlayScreenTest, UndoOfAPlayTakesBackScoreCoinAndCover) {
    // 2 lies on 1; 3 lies on nothing.
    writeLevel(1, R"({"cards":[{"x":300,"y":300,"id":1},{"x":300,"y":330,"id":2},
        {"x":700,"y":300,"id":3}],"deck":[20,21]})");
    open(1);
    setNumber(top(), 5);
    setNumber(table(2), 6);
    setNumber(table(1), 7);
    tapCard(2);
    settle();
    EXPECT_TRUE(table(1)->isFront());
    EXPECT_EQ(game->GetScore(), 100);
    EXPECT_EQ(game->GetGold(), 0);  // card 2 lay on card 1
    tapCard(1);
    settle();
    EXPECT_EQ(game->GetScore(), 210);
    EXPECT_EQ(game->GetGold(), 1);

    tapWaste();
    settle();
    EXPECT_EQ(game->GetScore(), 100);
    EXPECT_EQ(game->GetGold(), 0);
    EXPECT_EQ(game->getBoard().comboCount(), 0);
    tapWaste();
    settle();
    EXPECT_EQ(game->GetScore(), 0);
    CardNode* two = table(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getPosition(), mf::Vec2(300 - 500 + 568, 320 + 376 - 330));
    EXPECT_EQ(two->getLocalZOrder(), 12);
    EXPECT_FALSE(table(1)->isFront());
    EXPECT_TRUE(game->isCovered(table(1)));
    EXPECT_EQ(top()->getCardInfo().fromDeck, 1);
    expectConsistent();

    // An undo while the play's score and coin are still on their way waits for them: taken
    // back earlier, an older play's amount would go instead.
    setNumber(table(3), 6);
    tapCard(3);
    frames(40);
    ASSERT_EQ(game->movingCards, 0);
    ASSERT_GT(game->flyingScores, 0);
    tapWaste();
    settle();
    EXPECT_EQ(table(3), nullptr);
    EXPECT_EQ(game->GetScore(), 100);
    EXPECT_EQ(game->GetGold(), 1);
    tapWaste();
    settle();
    EXPECT_NE(table(3), nullptr);
    EXPECT_EQ(game->GetScore(), 0);
    EXPECT_EQ(game->GetGold(), 0);
    expectConsistent();
}

TEST_F(PlayScreenTest, IceReleasesSnowRiceReleasesRedSnow) {
    // Two ice cards, a snow card, a rice card and a red snow card, all lying on nothing.
    writeLevel(1,
               R"({"cards":[{"x":140,"y":300,"id":1,"prop":41},{"x":260,"y":300,"id":2,"prop":41},
        {"x":380,"y":300,"id":3,"prop":31},{"x":500,"y":300,"id":4,"prop":33},
        {"x":620,"y":300,"id":5,"prop":43},{"x":740,"y":300,"id":6}],"deck":[20,21,22]})");
    open(1);
    EXPECT_TRUE(game->isCovered(table(3)));
    EXPECT_TRUE(game->isCovered(table(5)));
    setNumber(top(), 1);
    setNumber(table(1), 2);
    setNumber(table(2), 3);
    setNumber(table(4), 4);
    setNumber(table(3), 5);
    tapCard(1);
    settle();
    EXPECT_FALSE(game->getBoard().releases().snow);  // one ice card is still on the table
    EXPECT_FALSE(table(3)->isFront());
    tapCard(2);
    settle();
    EXPECT_TRUE(game->getBoard().releases().snow);
    EXPECT_TRUE(table(3)->isFront());
    EXPECT_TRUE(table(3)->IsPropClear());
    EXPECT_FALSE(game->isCovered(table(3)));
    tapCard(4);
    settle();
    EXPECT_TRUE(game->getBoard().releases().redSnow);
    EXPECT_TRUE(table(5)->isFront());

    // Undo brings the rice back and locks the red snow again; then the ice.
    tapWaste();
    settle();
    EXPECT_FALSE(game->getBoard().releases().redSnow);
    EXPECT_FALSE(table(5)->isFront());
    EXPECT_NE(table(5)->getPropSprite(), nullptr);
    EXPECT_NE(table(4)->getPropSprite(), nullptr);
    tapWaste();
    settle();
    EXPECT_FALSE(game->getBoard().releases().snow);
    EXPECT_FALSE(table(3)->isFront());
    EXPECT_TRUE(game->isCovered(table(3)));
    expectConsistent();
}

TEST_F(PlayScreenTest, HammerReleasesTheRocks) {
    // The hammer (105) under card 2; rock 3 free, rock 4 under card 5.
    writeLevel(1, R"({"cards":[{"x":140,"y":300,"id":105},{"x":140,"y":330,"id":2},
        {"x":400,"y":300,"id":3,"prop":32},{"x":700,"y":300,"id":4,"prop":32},
        {"x":700,"y":330,"id":5}],"deck":[20,21,22]})");
    open(1);
    EXPECT_TRUE(table(1)->isFront());  // the hammer card is dealt face up
    EXPECT_TRUE(game->isCovered(table(3)));
    setNumber(top(), 1);
    setNumber(table(2), 2);
    setNumber(table(5), 3);
    tapCard(2);
    // While the hammer shows it is busy.
    frames(40);
    EXPECT_EQ(table(1), nullptr);
    settle();
    EXPECT_TRUE(game->getBoard().releases().rocks);
    EXPECT_EQ(game->hammers, 0);
    EXPECT_TRUE(table(3)->isFront());
    EXPECT_TRUE(table(3)->IsPropClear());
    EXPECT_FALSE(table(4)->isFront());  // still covered by card 5
    ASSERT_EQ(game->undoLog.size(), 1u);
    EXPECT_EQ(game->undoLog.back().size(), 2u);  // the play and the hammer it found
    expectConsistent();

    // Undo puts the hammer back at full opacity and the rocks under their overlays.
    tapWaste();
    settle();
    ASSERT_NE(table(1), nullptr);
    EXPECT_EQ(table(1)->getOpacity(), 255);
    EXPECT_FALSE(game->getBoard().releases().rocks);
    EXPECT_FALSE(table(3)->isFront());
    EXPECT_NE(table(3)->getPropSprite(), nullptr);
    EXPECT_NE(table(2), nullptr);
    expectConsistent();

    // Found again, the covered rock turns once its cover leaves.
    tapCard(2);
    settle();
    setNumber(table(5), top()->getCardInfo().number % 13 + 1);
    tapCard(5);
    settle();
    EXPECT_TRUE(table(4)->isFront());
    expectConsistent();
}

TEST_F(PlayScreenTest, HammerFoundByTheLastPlayLeavesNothingToUndo) {
    // The hammer is smashed after the clear has emptied the log: no entry, no hint.
    writeLevel(1, R"({"cards":[{"x":140,"y":300,"id":105},{"x":140,"y":330,"id":2}],
        "deck":[20,21]})");
    open(1);
    setNumber(top(), 1);
    setNumber(table(2), 2);
    tapCard(2);
    settle();
    EXPECT_TRUE(game->floatCards.empty());
    EXPECT_TRUE(game->undoLog.empty());
    EXPECT_EQ(game->undoHint, nullptr);
}

TEST_F(PlayScreenTest, IvyIsPlayedTwice) {
    writeLevel(1, R"({"cards":[{"x":300,"y":300,"id":1,"prop":22},{"x":700,"y":300,"id":2}],
        "deck":[20,21,22]})");
    open(1);
    setNumber(top(), 4);
    setNumber(table(1), 5);
    ASSERT_NE(table(1)->getPropSprite(), nullptr);
    tapCard(1);
    settle();
    ASSERT_NE(table(1), nullptr);
    EXPECT_TRUE(table(1)->IsPropClear());
    EXPECT_EQ(top()->getCardInfo().prop, PropIvyCopy);
    EXPECT_EQ(game->GetScore(), 100);
    EXPECT_EQ(game->GetGold(), 0);
    expectConsistent();

    // Undo takes the copy away and gives the ivy back.
    tapWaste();
    settle();
    EXPECT_NE(table(1)->getPropSprite(), nullptr);
    EXPECT_EQ(top()->getCardInfo().fromDeck, 1);
    EXPECT_EQ(game->GetScore(), 0);
    expectConsistent();

    tapCard(1);
    settle();
    // The copy's own number is on top now: the card itself only plays after a draw.
    tapCard(1);
    settle();
    EXPECT_NE(table(1), nullptr);
    setNumber(game->deckCards.back(), 6);
    tapDeck();
    settle();
    tapCard(1);
    settle();
    EXPECT_EQ(table(1), nullptr);
    EXPECT_EQ(game->GetGold(), 1);
    EXPECT_EQ(increments(), (std::vector<int>{100, 100}));
    expectConsistent();
}

TEST_F(PlayScreenTest, SwordIsPlantedFoundUndoneAndUsed) {
    // Card 1 lies under card 2; level index 0 may get a sword.
    writeLevel(0, R"({"cards":[{"x":300,"y":300,"id":1},{"x":300,"y":330,"id":2},
        {"x":700,"y":300,"id":3}],"deck":[20,21,22]})");
    UserData* store = mf::Singleton<UserData>::getInstance();
    // The sword draw misses one level in five: try clocks until one is planted.
    for (int64_t clock = 1700000000; clock < 1700000040; ++clock) {
        open(0, clock);
        if (table(1)->getCardInfo().suit == SuitSword) {
            break;
        }
        game->removeFromParent();
        game = nullptr;
        frames(1);
    }
    ASSERT_NE(game, nullptr);
    CardNode* sword = table(1);
    ASSERT_EQ(sword->getCardInfo().suit, SuitSword);
    EXPECT_TRUE(sword->isFront());
    const int number = sword->getCardInfo().number;

    setNumber(top(), 1);
    setNumber(table(2), 2);
    tapCard(2);
    settle();
    ASSERT_EQ(game->swordRow.size(), 1u);
    EXPECT_EQ(game->swordRow[0], sword);
    EXPECT_EQ(store->GetSwords(), (std::set<int32_t>{number}));
    EXPECT_EQ(game->undoLog.back().size(), 2u);
    expectConsistent();

    // Undo puts the sword back on the table and out of the store.
    tapWaste();
    settle();
    EXPECT_TRUE(game->swordRow.empty());
    EXPECT_EQ(table(1), sword);
    EXPECT_TRUE(store->GetSwords().empty());
    expectConsistent();

    // Found again and used: it becomes the waste pile's top and empties the undo log.
    tapCard(2);
    settle();
    tap(GameLayer::swordSlotPosition(0));
    settle();
    EXPECT_EQ(top(), sword);
    EXPECT_TRUE(game->swordRow.empty());
    EXPECT_TRUE(game->undoLog.empty());
    EXPECT_TRUE(store->GetSwords().empty());
    setNumber(table(3), number % 13 + 1);
    tapCard(3);
    frames(200);
    EXPECT_EQ(table(3), nullptr);
    expectConsistent();
}

TEST_F(PlayScreenTest, SwordRowSelectionSlidesAndUsesTheMiddleSword) {
    UserData* store = mf::Singleton<UserData>::getInstance();
    for (int n : {3, 7, 9}) {
        store->AddSword(n);
    }
    writeLevel(1, rowLevel(2, 3));
    open(1);
    ASSERT_EQ(game->swordRow.size(), 3u);
    EXPECT_EQ(game->getSwordIdx(1), 0);
    EXPECT_EQ(game->getSwordIdx(8), 2);
    EXPECT_EQ(game->getSwordIdx(7), -1);
    auto* events = mf::Director::getInstance()->getEventDispatcher();
    // The slots overlap and the row is tested from its last sword: a point on the left edge
    // of slot 1 is on no later slot.
    const mf::Vec2 onSlot1 = GameLayer::swordSlotPosition(1) - mf::Vec2(25, 0);

    // Sliding onto a neighbour moves the selection; off the row drops it and nothing is used.
    events->touchBegan(0, onSlot1);
    frames(1);
    EXPECT_EQ(game->selectedSword, game->swordRow[1]);
    events->touchMoved(0, GameLayer::swordSlotPosition(2));
    frames(1);
    EXPECT_EQ(game->selectedSword, game->swordRow[2]);
    events->touchMoved(0, mf::Vec2(300, 300));
    frames(1);
    EXPECT_EQ(game->selectedSword, nullptr);
    events->touchMoved(0, GameLayer::swordSlotPosition(2));
    events->touchEnded(0, GameLayer::swordSlotPosition(2));
    settle();
    EXPECT_EQ(game->swordRow.size(), 3u);
    EXPECT_EQ(game->swordRow[2]->getPosition(), GameLayer::swordSlotPosition(2));

    CardNode* third = game->swordRow[2];
    tap(onSlot1);
    settle();
    ASSERT_EQ(game->swordRow.size(), 2u);
    EXPECT_EQ(top()->getCardInfo().number, 7);
    EXPECT_EQ(game->swordRow[1], third);
    EXPECT_EQ(third->getPosition(), GameLayer::swordSlotPosition(1));
    EXPECT_EQ(store->GetSwords(), (std::set<int32_t>{3, 9}));
    expectConsistent();
}

TEST_F(PlayScreenTest, BusyBoardRefusesTouchesAndDumpIsStable) {
    writeLevel(1, rowLevel(3, 3));
    mf::clock::pin(1700000000);
    mf::random::seed(7);
    game = GameLayer::create(1);
    scene()->addChild(game);
    frames(5);
    // The first draw is in flight: nothing is claimed.
    EXPECT_EQ(game->poppingCards, 1);
    const mf::Vec2 p = table(1)->getPosition();
    events()->touchBegan(0, p);
    events()->touchEnded(0, p);
    EXPECT_NE(table(1), nullptr);
    frames(70);

    const std::string a = game->dumpState();
    EXPECT_EQ(a, game->dumpState());
    EXPECT_NE(a.find("\"levelIndex\":1"), std::string::npos);
    EXPECT_NE(a.find("\"undoLog\":[]"), std::string::npos);
    EXPECT_NE(a.find("\"store\":{\"gold\":"), std::string::npos);
    setNumber(game->deckCards.back(), 5);
    tapDeck();
    settle();
    EXPECT_NE(game->dumpState().find("\"undoLog\":[[\"" +
                                     std::to_string(int(top()->getCardInfo().suit)) + ":5\"]]"),
              std::string::npos);
}

TEST_F(PlayScreenTest, HeaderScoreAndGold) {
    mf::RefPtr<GameHeaderScore> score(GameHeaderScore::create());
    score->undoScore();
    EXPECT_EQ(score->getScore(), 0);
    score->addScore(10);
    score->addScore(25);
    score->undoScore();
    EXPECT_EQ(score->getScore(), 10);
    EXPECT_EQ(score->getIncrements(), (std::vector<int>{10}));
    mf::RefPtr<GameHeaderRight> gold(GameHeaderRight::create());
    gold->addGold(3);
    gold->delGold(1);
    EXPECT_EQ(gold->getGold(), 2);
    EXPECT_EQ(gold->getText()->getString(), "2");
}

TEST_F(PlayScreenTest, ToolHeaderFollowsTheStoreOnlyInTheScene) {
    UserData* store = mf::Singleton<UserData>::getInstance();
    GameHeaderLeft* tools = GameHeaderLeft::create();
    scene()->addChild(tools);
    store->SetRefresh(4);
    auto text = [](mf::Node* n) { return n->getChildByName<mf::ui::Text>("txt")->getString(); };
    EXPECT_EQ(text(tools->getRefreshButton()), "4");
    mf::RefPtr<mf::Node> keep(tools);
    tools->removeFromParent();
    store->SetRefresh(2);
    EXPECT_EQ(text(tools->getRefreshButton()), "4");
}

}  // namespace
