// Seeded random games played two ways, on a board alone and through the real play screen
// driven by taps, compared after every step: the screen must show exactly what its board says
// and its board must be the one the moves give.
#include <random>
#include <sstream>

#include "board/Board.h"
#include "engine/render/Sprite.h"
#include "model/CardGeometry.h"
#include "play/GameHeader.h"
#include "play/GameResultLayer.h"
#include "tests/play/ToolsFixture.h"

namespace mf::test {
namespace {

class BoardViewTest : public ToolsFixture {
protected:
    bool idle() const {
        for (int c : {game->movingCards, game->movingSwords, game->poppingCards, game->flyingBats,
                      game->hammers, game->flyingScores, game->flyingGold}) {
            if (c != 0) {
                return false;
            }
        }
        for (const auto& [id, card] : game->floatCards) {
            if (card->isTurning()) {
                return false;
            }
        }
        return true;
    }
    // Runs frames until every animation has landed (at most ten seconds).
    void settle() {
        frames(2);
        for (int i = 0; i < 600 && !idle(); ++i) {
            frames(1);
        }
        ASSERT_TRUE(idle());
    }

    // The screen's board against the one played alone.
    static std::string differences(const Board& shown, const Board& alone) {
        std::ostringstream out;
        if (shown.cards().size() != alone.cards().size()) {
            out << "card count " << shown.cards().size() << " vs " << alone.cards().size() << "; ";
            return out.str();
        }
        for (size_t c = 0; c < shown.cards().size(); ++c) {
            const Board::Card& a = shown.cards()[c];
            const Board::Card& b = alone.cards()[c];
            if (a.suit != b.suit || a.number != b.number || a.place != b.place ||
                a.faceUp != b.faceUp || a.ivyCleared != b.ivyCleared) {
                out << "card " << c << " differs; ";
            }
        }
        if (shown.deck() != alone.deck() || shown.waste() != alone.waste() ||
            shown.swordRow() != alone.swordRow() || shown.undoLog() != alone.undoLog()) {
            out << "piles differ; ";
        }
        if (shown.score() != alone.score() || shown.gold() != alone.gold() ||
            shown.comboCount() != alone.comboCount() || shown.hasEnded() != alone.hasEnded()) {
            out << "counters differ; ";
        }
        return out.str();
    }

    // The views against their board: every card where the board has it, showing its side and
    // face, and the header showing the board's score and gold.
    void expectViewsFollow(const Board& b) const {
        std::set<int> ids;
        for (Board::CardRef c : b.table()) {
            ids.insert(b.card(c).levelId);
            CardNode* view = game->viewOf(c);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(game->floatCards.count(b.card(c).levelId), 1u);
            EXPECT_EQ(view->isFront(), b.card(c).faceUp) << "card " << b.card(c).levelId;
            EXPECT_EQ(view->getCardInfo().number, b.card(c).number);
            // Ice and rice show until played, ivy until its first play, a lock until the
            // card turns up.
            const PropCardType prop = b.card(c).prop;
            const bool overlay = prop == PropIce || prop == PropRice ||
                                 (prop == PropIvy && !b.card(c).ivyCleared) ||
                                 ((prop == PropRocks || prop == PropSnow || prop == PropRedSnow) &&
                                  !b.card(c).faceUp);
            EXPECT_EQ(!view->IsPropClear(), overlay) << "overlay of card " << b.card(c).levelId;
        }
        std::set<int> shownIds;
        for (const auto& [id, card] : game->floatCards) {
            shownIds.insert(id);
        }
        EXPECT_EQ(shownIds, ids);
        ASSERT_EQ(game->wasteCards.size(), b.waste().size());
        for (size_t i = 0; i < b.waste().size(); ++i) {
            EXPECT_EQ(game->wasteCards[i], game->viewOf(b.waste()[i]));
        }
        ASSERT_EQ(game->deckCards.size(), b.deck().size());
        for (size_t i = 0; i < b.deck().size(); ++i) {
            EXPECT_EQ(game->deckCards[i], game->viewOf(b.deck()[i]));
        }
        ASSERT_EQ(game->swordRow.size(), b.swordRow().size());
        for (size_t i = 0; i < b.swordRow().size(); ++i) {
            EXPECT_EQ(game->swordRow[i], game->viewOf(b.swordRow()[i]));
        }
        EXPECT_EQ(game->undoLog.size(), b.undoSize());
        EXPECT_EQ(game->scoreHeader->getScore(), b.score());
        EXPECT_EQ(game->goldHeader->getGold(), b.gold());
    }

    // Taps the part of sword `slot` that the swords after it leave uncovered.
    void tapSword(int slot) {
        const auto onSlot = [](int i, const Vec2& p) {
            return GameLayer::inRect(GameLayer::swordSlotPosition(i),
                                     int(GameLayer::swordSlotRotation(i)), p, kCardWidth,
                                     kCardHeight, kCardReach);
        };
        Vec2 at = GameLayer::swordSlotPosition(slot);
        bool found = false;
        for (int dx = -40; dx <= 40 && !found; dx += 4) {
            for (int dy = -60; dy <= 60 && !found; dy += 4) {
                const Vec2 p = GameLayer::swordSlotPosition(slot) + Vec2(float(dx), float(dy));
                bool clear = onSlot(slot, p);
                for (int j = slot + 1; clear && j < int(game->swordRow.size()); ++j) {
                    clear = !onSlot(j, p);
                }
                if (clear) {
                    at = p;
                    found = true;
                }
            }
        }
        events()->touchBegan(0, at);
        frames(1);
        events()->touchEnded(0, at);
        frames(1);
    }
};

TEST_F(BoardViewTest, RandomGamesOnTheScreenFollowTheBoardStepByStep) {
    // Shipped levels where the releasing card lies on the locked one, and a plain early one.
    for (int level : {4, 89, 98, 558}) {
        for (unsigned seed : {3u, 11u, 29u}) {
            SCOPED_TRACE("level " + std::to_string(level + 1) + " seed " + std::to_string(seed));
            for (int n : std::set<int32_t>(store->GetSwords())) {
                store->DelSword(n);
            }
            store->AddSword(3);
            store->AddSword(9);
            Director::getInstance()->replaceScene(scene());
            frames(1);
            open(level);
            settle();
            Board alone = game->getBoard();
            std::mt19937 pick(seed);
            for (int step = 0; step < 150 && !alone.hasEnded(); ++step) {
                const std::vector<Board::Move> moves = alone.legalMoves();
                const unsigned k = pick() % unsigned(moves.size() + 1);
                std::string what;
                if (k == moves.size()) {
                    what = "undo";
                    alone.undo();
                    tap(game->getWastePos());
                } else if (moves[k].kind == Board::Move::PlayTable) {
                    what = "play " + std::to_string(alone.card(moves[k].card).levelId);
                    CardNode* view = game->viewOf(moves[k].card);
                    ASSERT_NE(view, nullptr);
                    alone.playTable(moves[k].card);
                    tap(view->getPosition());
                } else if (moves[k].kind == Board::Move::Draw) {
                    what = "draw";
                    alone.draw();
                    tap(game->getDeckPos());
                } else {
                    const int slot = int(
                        std::find(alone.swordRow().begin(), alone.swordRow().end(), moves[k].card) -
                        alone.swordRow().begin());
                    what = "sword " + std::to_string(slot);
                    alone.playSword(slot);
                    tapSword(slot);
                }
                settle();
                SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
                ASSERT_EQ(differences(game->getBoard(), alone), "");
                ASSERT_EQ(alone.checkInvariants(), "");
                expectViewsFollow(alone);
                if (HasFailure()) {
                    return;
                }
            }
            game->removeFromParent();
            frames(1);
        }
    }
}

}  // namespace
}  // namespace mf::test

namespace mf::test {
namespace {

class PlayAsBoardViewTest : public BoardViewTest {};

// When the releasing card lies right on the locked one, playing it frees that card twice over
// (the release and the uncovering); it must still end face up.
TEST_F(PlayAsBoardViewTest, AFreedCardTurnsFaceUpWhenItsReleaserLayOnIt) {
    const struct {
        const char* name;
        const char* cards;
        int releaser;  // the table id to play
    } cases[] = {
        {"ice on snow", R"({"id":1,"x":500,"y":300,"prop":31},{"id":2,"x":500,"y":300,"prop":41})",
         2},
        {"rice on red snow",
         R"({"id":1,"x":500,"y":300,"prop":43},{"id":2,"x":500,"y":300,"prop":33})", 2},
        {"hammer on rocks",
         R"({"id":1,"x":500,"y":300,"prop":32},{"id":105,"x":500,"y":300},)"
         R"({"id":3,"x":500,"y":300})",
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->replaceScene(scene());
        frames(1);
        writeLevel(1, std::string(R"({"cards":[)") + c.cards +
                          R"(,{"id":4,"x":140,"y":100}],"deck":[20,21]})");
        open(1);
        settle();
        CardNode* locked = table(1);
        ASSERT_NE(locked, nullptr);
        ASSERT_FALSE(locked->isFront());
        setNumber(top(), 5);
        setNumber(table(c.releaser), 6);
        tap(table(c.releaser)->getPosition());
        settle();
        EXPECT_TRUE(locked->isFront());
        EXPECT_TRUE(locked->getFaceSprite()->isVisible());
        EXPECT_TRUE(locked->IsPropClear());
        EXPECT_TRUE(game->getBoard().card(game->refOf(locked)).faceUp);
        game->removeFromParent();
        frames(1);
    }
}

// Giving up right after a play counts the play's points and coin, landed or not.
TEST_F(PlayAsBoardViewTest, GivingUpCountsWhatIsStillInFlight) {
    const int level = 3;
    writeLevel(level, rowLevel(3, 1));
    for (int i = 0; i < level; ++i) {
        if (store->GetLevelState(i) < Passed0) {
            store->SetLevelData(i, 1, 0);
        }
    }
    open(level);
    settle();
    setNumber(top(), 1);
    setNumber(table(1), 2);
    tap(table(1)->getPosition());
    ASSERT_GT(game->flyingScores, 0);
    ASSERT_EQ(game->scoreHeader->getScore(), 0);
    game->ShowGameScore();  // as the five-more dialog does when it is declined
    auto* result = find<GameResultLayer>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getStars(), 1);
    EXPECT_EQ(result->getGoldLeft(), 1);
    EXPECT_EQ(store->GetLevelData(level).score, 100);
}

// An undo tapped while the last play's points are on their way is refused visibly (the top
// card hops) and changes nothing; once they have landed it takes the play back.
TEST_F(PlayAsBoardViewTest, UndoWaitsForThePointsInFlightAndSaysSo) {
    writeLevel(1, rowLevel(3, 1));
    open(1);
    settle();
    setNumber(top(), 1);
    setNumber(table(1), 2);
    tap(table(1)->getPosition());
    for (int i = 0; i < 120 && game->movingCards > 0; ++i) {
        frames(1);
    }
    ASSERT_GT(game->flyingScores, 0);
    CardNode* played = top();
    const float restY = played->getPositionY();
    tap(game->getWastePos());
    frames(3);
    EXPECT_GT(played->getPositionY(), restY);  // the hop
    EXPECT_EQ(game->getBoard().undoSize(), 1u);
    EXPECT_EQ(top(), played);
    settle();
    EXPECT_FLOAT_EQ(played->getPositionY(), restY);
    tap(game->getWastePos());
    settle();
    EXPECT_EQ(game->getBoard().undoSize(), 0u);
    EXPECT_EQ(game->getBoard().score(), 0);
    EXPECT_EQ(game->scoreHeader->getScore(), 0);
    EXPECT_EQ(table(1), played);
}

}  // namespace
}  // namespace mf::test
