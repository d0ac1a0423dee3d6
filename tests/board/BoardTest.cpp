/*
 * Checks the rules of the card board with no screen involved: small deals are built from short
 * lists, moves are made on them, and both the returned events and the board's state are compared
 * with worked-out values. `make` turns the lists into a deal, while `types`, `count` and `find`
 * read the events a move gives back. A refused move returns no events, which is how the tests tell
 * it from one that acted. A card is named either by its index, from 0 in list order, or through
 * `tableCard`, whose ids start at 1. Many tests end with the board's own invariant check, and the
 * last two run it after every random step.
 */
#include "board/Board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Ev = Board::EventType;
using Place = Board::Place;

// A table card at one of eight spots far enough apart not to overlap; cards given the same spot
// lie in file order, each on the ones before it.
struct Spec {
    // From 1, the ace, to 13, the king.
    int number;
    // From 0 to 7, four to a row; the same number again stacks the card on the earlier ones.
    int spot;
    PropCardType prop = PropNone;
    CardSuit suit = Suit0;
};

CardInfo tableCard(const Spec& s, int id) {
    CardInfo c;
    c.number = s.number;
    c.prop = s.prop;
    c.suit = s.suit;
    // Spot 5, for example, gives x = 100 + 300 * 1 = 400 and, on the next line, y = 400.
    // Neighbouring spots are 300 apart.
    c.x = 100 + 300 * (s.spot % 4);
    c.y = 100 + 300 * (s.spot / 4);
    c.id = id;
    return c;
}

// Levels 1 and 2 (0-based) never plant a sword, so the deal takes no draw.
Board make(const std::vector<Spec>& table, const std::vector<int>& deck,
           const std::vector<int>& swords = {}, int level = 1, double plantDraw = 0) {
    Board::Deal d;
    d.levelIndex = level;
    for (size_t i = 0; i < table.size(); ++i) {
        // Ids are one more than the index: the first card of a list is `tableCard(1)` but card 0.
        d.table.push_back(tableCard(table[i], int(i) + 1));
    }
    // The list is in drawing order: its first number becomes the opening waste card, so a deck of
    // one number leaves nothing to draw.
    for (int n : deck) {
        CardInfo c;
        c.number = n;
        c.fromDeck = 1;
        c.id = int(table.size());
        d.deck.push_back(c);
    }
    d.heldSwords = swords;
    // The deal asks for its random number through a function; a fixed answer makes the planting of
    // a sword predictable.
    return Board::deal(d, [plantDraw] { return plantDraw; });
}

// Keeps the order, so a comparison with this list also checks which event comes first.
std::vector<Ev> types(const Board::Events& ev) {
    std::vector<Ev> out;
    for (const auto& e : ev) {
        out.push_back(e.type);
    }
    return out;
}

int count(const Board::Events& ev, Ev type) {
    return int(
        std::count_if(ev.begin(), ev.end(), [type](const auto& e) { return e.type == type; }));
}

// Gives the first match, or null. The pointer leads into `ev`, so the list must be kept in a
// variable for as long as the event is used.
const Board::Event* find(const Board::Events& ev, Ev type) {
    for (const auto& e : ev) {
        if (e.type == type) {
            return &e;
        }
    }
    return nullptr;
}

// The last card of the waste is the one to play on. The waste must not be empty.
int topNumber(const Board& b) {
    return b.card(b.waste().back()).number;
}

// The check answers with a text that names the broken rule; an empty one means the board is sound.
void expectSound(const Board& b) {
    EXPECT_EQ(b.checkInvariants(), "");
}

TEST(BoardTest, DealLaysTheTableTurnsFreeCardsAndOpensTheWastePile) {
    // Spot 0 holds a stack of two; spot 1 a locked snow card; spot 2 a free card.
    Board b = make({{3, 0}, {4, 0}, {5, 1, PropSnow}, {6, 2}}, {9, 8}, {7, 0, 14, 2});
    ASSERT_TRUE(b.isPlayable());
    EXPECT_EQ(b.tableCount(), 4);
    // Card 0 is the 3, with the 4 of the same spot lying on it.
    EXPECT_TRUE(b.isCovered(0));
    EXPECT_FALSE(b.card(0).faceUp);
    EXPECT_FALSE(b.isCovered(1));
    EXPECT_TRUE(b.card(1).faceUp);
    EXPECT_EQ(b.card(1).belowCount, 1);
    // Nothing lies on the snow card: its lock alone makes it count as covered and keeps it face
    // down.
    EXPECT_TRUE(b.isCovered(2));
    EXPECT_FALSE(b.card(2).faceUp);
    EXPECT_TRUE(b.card(3).faceUp);
    // The file's first deck card is drawn at once; it is no move to take back.
    ASSERT_EQ(b.waste().size(), 1u);
    EXPECT_EQ(topNumber(b), 9);
    // The 9 has gone to the waste, so only the 8 is left.
    EXPECT_EQ(b.deck().size(), 1u);
    EXPECT_EQ(b.undoSize(), 0u);
    // Only card numbers are held.
    ASSERT_EQ(b.swordRow().size(), 2u);
    EXPECT_EQ(b.card(b.swordRow()[0]).number, 7);
    EXPECT_EQ(b.card(b.swordRow()[1]).number, 2);
    expectSound(b);
}

TEST(BoardTest, SwordIsPlantedOnTheFirstCoveredPlainCardNotHeld) {
    // Covered cards: 1 (number 7, held), 2 (ice), 4 (number 9): the sword goes to 4.
    const std::vector<Spec> table{{7, 0}, {1, 0}, {5, 1, PropIce}, {2, 1}, {9, 2}, {3, 2}};
    // The covered cards have the ids 1, 3 and 5. The 7 is passed over because a 7 is already held
    // and the 5 because it is ice, which leaves the 9 with id 5.
    Board planted = make(table, {4}, {7}, 5, 0.5);
    const Board::CardRef sword = planted.tableCard(5);
    EXPECT_EQ(planted.card(sword).suit, SuitSword);
    // The planted sword shows its face although the 3 still lies on it.
    EXPECT_TRUE(planted.card(sword).faceUp);
    EXPECT_EQ(planted.card(planted.tableCard(1)).suit, Suit0);
    // A low draw, or a level that never gets one, plants nothing.
    for (const auto& [level, fraction] : {std::pair{5, 0.1}, std::pair{1, 0.9}, {2, 0.9}}) {
        Board none = make(table, {4}, {7}, level, fraction);
        for (Board::CardRef c : none.table()) {
            EXPECT_NE(none.card(c).suit, SuitSword) << "level " << level;
        }
    }
}

TEST(BoardTest, ANeighbourMatchesWithKingAndAceJoined) {
    const struct {
        int top, card;
        bool plays;
    } cases[] = {{13, 1, true}, {1, 13, true}, {5, 6, true},  {5, 4, true},
                 {5, 5, false}, {5, 7, false}, {12, 1, false}};
    for (const auto& c : cases) {
        // With a single card on the table a play that is accepted also ends the level, which is
        // why `hasEnded` must agree with `plays`.
        Board b = make({{c.card, 0}}, {c.top});
        const Board::Events ev = b.playTable(0);
        EXPECT_EQ(!ev.empty(), c.plays) << c.card << " on " << c.top;
        EXPECT_EQ(b.hasEnded(), c.plays);
    }
    // A covered card never plays, whatever its number.
    Board b = make({{4, 0}, {6, 0}}, {5});
    EXPECT_FALSE(b.canPlay(0));
    EXPECT_TRUE(b.playTable(0).empty());
    // An index outside the cards is refused like any other move that cannot be made.
    EXPECT_TRUE(b.playTable(99).empty());
    EXPECT_TRUE(b.playTable(-1).empty());
}

TEST(BoardTest, PlaysScoreByComboEarnCoinsWhenOnNoCardAndUncoverTheOneBelow) {
    // A run of seven free cards 2..8 on a 1, then one card under the last one.
    std::vector<Spec> table;
    // The numbers 2 to 8 go to the spots 0 to 6, one each, so every one of them is free and lies
    // on no card.
    for (int i = 0; i < 7; ++i) {
        table.push_back({2 + i, i});
    }
    table.push_back({9, 7});
    table.push_back({10, 7});  // lies on the 9
    Board b = make(table, {1, 11});
    // Each play in a run is worth 10 more than the last, from 100 up to a ceiling of 150: the
    // sixth play reaches it and the seventh stays there. Together they make 900.
    const int scores[] = {100, 110, 120, 130, 140, 150, 150};
    int total = 0;
    for (int i = 0; i < 7; ++i) {
        const Board::Events ev = b.playTable(i);
        ASSERT_FALSE(ev.empty()) << i;
        total += scores[i];
        EXPECT_EQ(find(ev, Ev::ScoreAdded)->value, scores[i]);
        EXPECT_EQ(count(ev, Ev::GoldAdded), 1);
        const Board::Event* combo = find(ev, Ev::ComboShown);
        // The combo is shown from the fifth play on. Its value counts from there, 1 for the fifth
        // and 3 for the seventh; `other` is the same number held to at most 5.
        if (i + 1 >= 5) {
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->value, i + 1 - 4);
            EXPECT_EQ(combo->other, std::min(i + 1 - 4, 5));
        } else {
            EXPECT_EQ(combo, nullptr);
        }
    }
    EXPECT_EQ(b.score(), total);
    EXPECT_EQ(b.gold(), 7);
    EXPECT_EQ(b.comboCount(), 7);
    // The 10 lies on the 9: no coin for it, and playing it turns the 9.
    EXPECT_TRUE(b.playTable(b.tableCard(9)).empty());  // 10 does not match 8
    // A refused play does not break the run; only the draw below does.
    EXPECT_EQ(b.comboCount(), 7);
    const Board::Events drawn = b.draw();
    EXPECT_EQ(types(drawn), (std::vector<Ev>{Ev::ComboEnded, Ev::CardDrawn}));
    EXPECT_EQ(b.comboCount(), 0);
    EXPECT_EQ(topNumber(b), 11);
    const Board::Events ev = b.playTable(b.tableCard(9));
    EXPECT_EQ(count(ev, Ev::GoldAdded), 0);
    // The 10 goes on the drawn 11. After the draw the score starts again at 100 instead of going
    // on at 150.
    EXPECT_EQ(find(ev, Ev::ScoreAdded)->value, 100);
    const Board::Event* turned = find(ev, Ev::CardTurned);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->card, b.tableCard(8));
    EXPECT_TRUE(b.card(b.tableCard(8)).faceUp);
    expectSound(b);
}

TEST(BoardTest, EachLockIsReleasedByItsCardAndTheFreedCardTurnsOnce) {
    // The releasing card lies directly on the locked one: it frees it twice over (release and
    // uncovering), and the card must still turn exactly once.
    const struct {
        const char* name;
        Spec locked;
        Spec releaser;
        Ev release;
    } cases[] = {
        {"ice on snow", {6, 0, PropSnow}, {5, 0, PropIce}, Ev::SnowReleased},
        {"rice on red snow", {6, 0, PropRedSnow}, {5, 0, PropRice}, Ev::RedSnowReleased},
        {"hammer on rocks", {6, 0, PropRocks}, {5, 0, PropNone, SuitHammer}, Ev::RocksReleased}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A second locked card elsewhere; the releaser lies on the first.
        std::vector<Spec> table{c.locked, c.releaser, {c.locked.number, 1, c.locked.prop}};
        if (c.releaser.suit == SuitHammer) {
            // The hammer leaves when a card lying on it leaves.
            table.push_back({4, 0});
        }
        // The opening card is one below the card to be played: a 3 for the 4 on the hammer, a 4
        // for the 5 of the other cases.
        Board b = make(table, {c.releaser.suit == SuitHammer ? 3 : 4});
        const Board::CardRef locked = b.tableCard(1);
        EXPECT_TRUE(b.isCovered(locked));
        // This card lies alone on its spot, so it is covered by its lock and nothing else.
        EXPECT_TRUE(b.isCovered(b.tableCard(3)));
        const Board::CardRef play = c.releaser.suit == SuitHammer ? b.tableCard(4) : b.tableCard(2);
        const Board::Events ev = b.playTable(play);
        ASSERT_FALSE(ev.empty());
        EXPECT_EQ(count(ev, c.release), 1);
        if (c.releaser.suit == SuitHammer) {
            EXPECT_NE(find(ev, Ev::HammerFound), nullptr);
        }
        // Counts the turns of this one card, as the same play also turns the second locked card.
        int turnsOfLocked = 0;
        for (const auto& e : ev) {
            turnsOfLocked += e.type == Ev::CardTurned && e.card == locked ? 1 : 0;
        }
        EXPECT_EQ(turnsOfLocked, 1);
        EXPECT_TRUE(b.card(locked).faceUp);
        EXPECT_FALSE(b.isCovered(locked));
        // One release opens every card with that lock, wherever it lies.
        EXPECT_TRUE(b.card(b.tableCard(3)).faceUp);
        expectSound(b);

        // Undo locks both again, face down.
        const Board::Events back = b.undo();
        // A single event takes the lock back for both cards.
        EXPECT_EQ(count(back, Ev::Relocked), 1);
        EXPECT_TRUE(b.isCovered(locked));
        EXPECT_FALSE(b.card(locked).faceUp);
        EXPECT_FALSE(b.card(b.tableCard(3)).faceUp);
        EXPECT_EQ(b.score(), 0);
        expectSound(b);
    }
}

TEST(BoardTest, SnowWaitsForTheLastIceCard) {
    Board b = make({{5, 0, PropIce}, {6, 1, PropIce}, {9, 2, PropSnow}}, {4});
    // The 5 goes on the 4 while the ice 6 is still on the table, so the snow has to stay locked.
    EXPECT_EQ(count(b.playTable(0), Ev::SnowReleased), 0);
    EXPECT_TRUE(b.isCovered(2));
    EXPECT_EQ(count(b.playTable(1), Ev::SnowReleased), 1);
    EXPECT_FALSE(b.isCovered(2));
    // Taking back the first ice card (not the last one) leaves the snow released.
    b.undo();
    // The first undo brings back the 6, the ice card played last, and the snow is locked again at
    // once.
    EXPECT_TRUE(b.isCovered(2));
    b.undo();
    EXPECT_EQ(b.tableCount(), 3);
    // With both ice cards back on the table no release remains noted.
    EXPECT_FALSE(b.releases().snow);
}

TEST(BoardTest, IvyIsPlayedTwiceAndOnlyTheSecondPlayEarnsACoin) {
    Board b = make({{5, 0, PropIvy}, {4, 1}}, {6});
    const Board::Events first = b.playTable(0);
    const Board::Event* copied = find(first, Ev::IvyCopied);
    ASSERT_NE(copied, nullptr);
    // `card` is the new copy on the waste and `other` the ivy card it was made from, which stays
    // on the table without its ivy.
    EXPECT_EQ(copied->other, 0);
    EXPECT_EQ(b.card(copied->card).prop, PropIvyCopy);
    EXPECT_EQ(b.waste().back(), copied->card);
    EXPECT_EQ(count(first, Ev::GoldAdded), 0);
    EXPECT_EQ(b.card(0).place, Place::Table);
    EXPECT_TRUE(b.card(0).ivyCleared);
    expectSound(b);
    // Undo takes the copy away and gives the card its ivy back.
    const Board::Events back = b.undo();
    EXPECT_NE(find(back, Ev::IvyRestored), nullptr);
    EXPECT_FALSE(b.card(0).ivyCleared);
    // Two table cards and one deck card: undo has removed the copy from the list of cards
    // altogether.
    EXPECT_EQ(b.cards().size(), 3u);
    EXPECT_EQ(b.score(), 0);
    b.playTable(0);
    b.playTable(1);  // 4 on the copy's 5
    const Board::Events second = b.playTable(0);
    // The second play takes the card itself off the table, and the coin comes only now. The 5 fits
    // because the 4 was laid on the copy in between.
    EXPECT_EQ(count(second, Ev::GoldAdded), 1);
    EXPECT_EQ(find(second, Ev::CardPlayed)->card, 0);
    EXPECT_TRUE(b.hasEnded());
    expectSound(b);
}

TEST(BoardTest, SwordsAreFoundIntoTheRowTakenBackAndPlayedAsWildCards) {
    // A sword card 8 under a 5; the row holds 3 and 10.
    Board b = make({{8, 0, PropNone, SuitSword}, {5, 0}, {12, 1}}, {4, 1}, {3, 10});
    const Board::CardRef sword = b.tableCard(1);
    const Board::Events ev = b.playTable(b.tableCard(2));
    const Board::Event* found = find(ev, Ev::SwordFound);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->card, sword);
    // The row is kept in order of number, so the 8 goes between 3 and 10, at position 1.
    EXPECT_EQ(found->value, 1);
    ASSERT_EQ(b.swordRow().size(), 3u);
    EXPECT_EQ(b.swordRow()[1], sword);
    // The find joins the play's undo entry.
    ASSERT_EQ(b.undoLog().size(), 1u);
    // Play and find share one entry, so a single undo takes both back.
    EXPECT_EQ(b.undoLog()[0].size(), 2u);
    expectSound(b);

    const Board::Events back = b.undo();
    EXPECT_EQ(find(back, Ev::SwordReturned)->value, 1);
    EXPECT_EQ(b.swordRow().size(), 2u);
    EXPECT_EQ(b.card(sword).place, Place::Table);
    EXPECT_TRUE(b.isCovered(sword));
    expectSound(b);

    // A held sword plays on anything, and the 12 then plays on it after a draw.
    b.draw();
    EXPECT_EQ(topNumber(b), 1);
    // The 12 does not fit the drawn 1; only 13 and 2 would.
    EXPECT_FALSE(b.canPlay(b.tableCard(3)));
    const Board::Events used = b.playSword(1);
    // The log is cleared before the sword is laid, so nothing up to and including a sword play can
    // be taken back.
    EXPECT_EQ(types(used), (std::vector<Ev>{Ev::LogCleared, Ev::SwordPlayed}));
    EXPECT_EQ(b.undoSize(), 0u);
    EXPECT_EQ(topNumber(b), 10);
    // 10 and 12 are two apart: a sword may go on any card, but what follows it must match its
    // number.
    EXPECT_FALSE(b.canPlay(b.tableCard(3)));
    // Only the 3 is left in the row, so position 5 does not exist.
    EXPECT_TRUE(b.playSword(5).empty());
    b.playSword(0);  // the 3
    EXPECT_TRUE(b.swordRow().empty());
    expectSound(b);
}

TEST(BoardTest, UndoTakesBackDrawsAndPlaysWithTheirScoreCoinsAndCover) {
    // A 7 lying on a 6, and a spare 2.
    Board b = make({{6, 0}, {7, 0}, {2, 1}}, {8, 5});
    // The opening card is part of the deal and leaves nothing to undo.
    EXPECT_FALSE(b.canUndo());
    EXPECT_TRUE(b.undo().empty());
    ASSERT_FALSE(b.playTable(b.tableCard(2)).empty());
    EXPECT_TRUE(b.card(b.tableCard(1)).faceUp);
    ASSERT_FALSE(b.playTable(b.tableCard(1)).empty());
    // The 7 on the 8 gives 100 and no coin, as it lay on the 6. The 6 on the 7 gives 110 and the
    // one coin.
    EXPECT_EQ(b.score(), 210);
    EXPECT_EQ(b.gold(), 1);
    b.draw();
    EXPECT_EQ(b.undoSize(), 3u);

    Board::Events ev = b.undo();
    EXPECT_NE(find(ev, Ev::DeckReturned), nullptr);
    EXPECT_EQ(b.deck().size(), 1u);
    // Taking back a draw moves the card to the deck and leaves the score alone.
    EXPECT_EQ(b.score(), 210);
    ev = b.undo();  // the 6, which lay on no card
    EXPECT_EQ(find(ev, Ev::ScoreTaken)->value, 110);
    EXPECT_EQ(count(ev, Ev::GoldTaken), 1);
    ev = b.undo();  // the 7, which covers the 6 again
    EXPECT_EQ(find(ev, Ev::ScoreTaken)->value, 100);
    EXPECT_EQ(count(ev, Ev::GoldTaken), 0);
    EXPECT_EQ(find(ev, Ev::CardTurnedDown)->card, b.tableCard(1));
    EXPECT_EQ(b.score(), 0);
    EXPECT_EQ(b.gold(), 0);
    EXPECT_EQ(b.tableCount(), 3);
    EXPECT_TRUE(b.isCovered(b.tableCard(1)));
    EXPECT_FALSE(b.card(b.tableCard(1)).faceUp);
    // Only the opening 8 is left on the waste.
    EXPECT_EQ(b.waste().size(), 1u);
    expectSound(b);
}

TEST(BoardTest, TheHammerFoundByTheLastPlayEndsTheLevelWithNothingToUndo) {
    Board b = make({{1, 0, PropNone, SuitHammer}, {4, 0}}, {5, 9, 9});
    const Board::Events ev = b.playTable(b.tableCard(2));
    EXPECT_NE(find(ev, Ev::HammerFound), nullptr);
    // The 9s still in the deck each bring a bonus when the table is cleared.
    EXPECT_EQ(count(ev, Ev::DeckBonus), 2);
    const Board::Event* end = find(ev, Ev::LevelEnded);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->value, 0);
    EXPECT_EQ(end->other, 3);
    // 100 for the 4 and the two bonuses; the hammer, which leaves by itself, scores nothing.
    EXPECT_EQ(b.score(), 100 + 2 * rules::kDeckBonus);
    // The end of the level closes the undo log, so the final play stays made.
    EXPECT_FALSE(b.canUndo());
    EXPECT_TRUE(b.deck().empty());
    expectSound(b);
}

TEST(BoardTest, TheLevelEndsWithStarsByCardsLeftAndThenRefusesEverything) {
    const struct {
        int left;
        int stars;
    } cases[] = {{1, 2}, {2, 1}, {3, 0}, {5, 0}};
    for (const auto& c : cases) {
        std::vector<Spec> table;
        for (int i = 0; i < c.left; ++i) {
            table.push_back({7, i});
        }
        // The held 4 matters further down: without it playSword(0) would be refused for an empty
        // row and not because the level has ended.
        Board b = make(table, {1}, {4});
        const Board::Events ev = b.giveUp();
        ASSERT_EQ(types(ev), (std::vector<Ev>{Ev::LevelEnded}));
        // `value` carries the cards left on the table and `other` the stars.
        EXPECT_EQ(ev[0].value, c.left);
        EXPECT_EQ(ev[0].other, c.stars);
        EXPECT_EQ(b.stars(), c.stars);
        EXPECT_EQ(b.cardsLeft(), c.left);
        EXPECT_TRUE(b.giveUp().empty());
        EXPECT_TRUE(b.playSword(0).empty());
        EXPECT_TRUE(b.startRemove().empty());
        EXPECT_TRUE(b.legalMoves().empty());
        EXPECT_TRUE(b.startFiveMore().empty());
    }
    EXPECT_EQ(rules::starsFor(0), 3);
    EXPECT_TRUE(rules::isWin(2));
    // Two cards left still win with one star; three give no star and lose.
    EXPECT_FALSE(rules::isWin(3));
}

TEST(BoardTest, ALevelWithoutTableCardsIsNotPlayable) {
    Board b = make({}, {3, 4});
    EXPECT_FALSE(b.isPlayable());
    // An empty table here does not count as a cleared one: the level never began, and the opening
    // card is not turned either.
    EXPECT_FALSE(b.hasEnded());
    EXPECT_TRUE(b.waste().empty());
    EXPECT_FALSE(b.canDraw());
    EXPECT_TRUE(b.legalMoves().empty());
    expectSound(b);
}

TEST(BoardTest, RemoveTakesAnyFreeCardClearsTheLogAndCanBeTakenBack) {
    Board b = make({{9, 0}, {3, 1}, {8, 1}}, {5, 2});
    b.draw();
    // The 9 does not fit the drawn 2, so only the remove tool can take it.
    EXPECT_FALSE(b.canPlay(0));
    EXPECT_EQ(types(b.startRemove()), (std::vector<Ev>{Ev::RemoveStarted}));
    EXPECT_TRUE(b.startRemove().empty());
    // In remove mode only the table can be touched.
    EXPECT_FALSE(b.canDraw());
    EXPECT_FALSE(b.canUndo());
    EXPECT_FALSE(b.canPlaySword(0));
    // The 3 would fit the 2, yet the 8 lies on it: the tool waives the match of numbers but not
    // the cover.
    EXPECT_FALSE(b.canPlay(1));  // covered
    const Board::Events ev = b.playTable(0);
    ASSERT_FALSE(ev.empty());
    // The tool is used up and the log cleared before the play itself is noted, which is why the
    // earlier draw can no longer be undone but the removal can.
    EXPECT_EQ(ev[0].type, Ev::RemoveUsed);
    EXPECT_EQ(ev[1].type, Ev::LogCleared);
    EXPECT_FALSE(b.removeMode());
    EXPECT_EQ(b.score(), 100);
    // Only the removal itself is in the log.
    EXPECT_EQ(b.undoSize(), 1u);
    b.undo();
    EXPECT_EQ(b.score(), 0);
    EXPECT_EQ(b.card(0).place, Place::Table);
    // The removed 9 had gone on top of the waste; undo uncovers the 2 again.
    EXPECT_EQ(topNumber(b), 2);
    b.startRemove();
    EXPECT_EQ(types(b.cancelRemove()), (std::vector<Ev>{Ev::RemoveCancelled}));
    EXPECT_TRUE(b.cancelRemove().empty());
    expectSound(b);
}

TEST(BoardTest, RefreshShufflesTheFacesOfPlainTableCardsOnly) {
    Board b = make({{1, 0},
                    {2, 1},
                    {3, 2, PropIce},
                    {4, 3},
                    {5, 4, PropNone, SuitHammer},
                    {6, 5, PropNone, Suit2}},
                   {9, 10});
    // Puts an entry in the log, so that the empty log after the refresh means something.
    b.draw();
    Board before = b;
    // A fixed seed gives the same shuffle on every run. With an arbitrary one the cards could by
    // chance land where they were, and the comparison for a change below would fail.
    std::mt19937 gen(7);
    const Board::Events ev = b.refresh(gen);
    EXPECT_EQ(types(ev), (std::vector<Ev>{Ev::Refreshed, Ev::LogCleared}));
    EXPECT_EQ(b.undoSize(), 0u);
    std::vector<std::pair<int, int>> was, now;
    for (Board::CardRef c = 0; c < 6; ++c) {
        EXPECT_EQ(b.card(c).prop, before.card(c).prop);
        EXPECT_EQ(b.card(c).faceUp, before.card(c).faceUp);
        if (b.card(c).suit == SuitHammer) {
            // The hammer keeps its own number and is left out of the two lists.
            EXPECT_EQ(b.card(c).number, before.card(c).number);
            continue;
        }
        was.emplace_back(before.card(c).suit, before.card(c).number);
        now.emplace_back(b.card(c).suit, b.card(c).number);
    }
    EXPECT_NE(was, now);
    // In card order the faces must differ; once sorted they must be equal, so none was lost,
    // doubled or made up.
    std::sort(was.begin(), was.end());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(was, now);
    expectSound(b);
}

TEST(BoardTest, FiveMoreCardsArriveOneByOneAndTheLastFitsTheFirstFreeCard) {
    Board b = make({{9, 0}, {13, 1}, {4, 1}}, {2});
    // Nothing arrives before the five cards have been asked for.
    EXPECT_TRUE(b.addBatCard(0.5, 0.5).empty());
    ASSERT_EQ(b.startFiveMore().size(), 2u);
    EXPECT_EQ(b.pendingBatCards(), 5);
    EXPECT_TRUE(b.startFiveMore().empty());
    // The pairs are a draw for the suit and one for the number. The suit is int(4 * draw), so 0.3
    // gives 1; the number is one more than int(13 * draw), so 0.99 gives 13, 0.5 gives 7 and 0.1
    // gives 2.
    const double draws[][2] = {{0, 0}, {0.3, 0.99}, {0.6, 0.5}, {0.99, 0.1}};
    const int numbers[] = {1, 13, 7, 2};
    for (int i = 0; i < 4; ++i) {
        const Board::Events ev = b.addBatCard(draws[i][0], draws[i][1]);
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(b.card(ev[0].card).number, numbers[i]);
        EXPECT_EQ(b.card(ev[0].card).suit, CardSuit(int(4 * draws[i][0])));
    }
    // The first free card is the 9 (the 13 is covered): the last card is a 10.
    const Board::Events last = b.addBatCard(0.1, 0.1);
    // The number draw of 0.1 would have made a 2; the last card goes by the table instead.
    EXPECT_EQ(b.card(last[0].card).number, 10);
    // The end of the deck is drawn next, so the card that fits comes first.
    EXPECT_EQ(b.deck().back(), last[0].card);
    EXPECT_EQ(b.pendingBatCards(), 0);
    EXPECT_TRUE(b.addBatCard(0.1, 0.1).empty());
    EXPECT_EQ(b.deck().size(), 5u);
    b.draw();
    EXPECT_TRUE(b.canPlay(0));
    expectSound(b);
}

TEST(BoardTest, ACopyIsIndependentOfItsOriginal) {
    Board b = make({{5, 0, PropIvy}, {6, 1}, {2, 2}}, {4, 3});
    const Board copy = b;
    b.playTable(0);
    b.draw();
    EXPECT_EQ(copy.waste().size(), 1u);
    // Three table and two deck cards. Playing the ivy card added its copy to the original's list,
    // and that must not show here.
    EXPECT_EQ(copy.cards().size(), 5u);
    EXPECT_FALSE(copy.card(0).ivyCleared);
    EXPECT_EQ(copy.score(), 0);
    expectSound(copy);
}

TEST(BoardTest, LegalMovesAreExactlyTheOperationsThatAct) {
    Board b = make({{5, 0}, {3, 0}, {6, 1}, {9, 2}}, {4, 7}, {11});
    const std::vector<Board::Move> moves = b.legalMoves();
    // Only the 3 plays on the opening 4. The 5 would fit but is covered, and the 6 and the 9 do
    // not match. The order of the list, table, draw, then swords, is part of the comparison.
    const std::vector<Board::Move> expected{
        {Board::Move::PlayTable, b.tableCard(2)},
        {Board::Move::Draw, b.deck().back()},
        {Board::Move::PlaySword, b.swordRow()[0]},
    };
    EXPECT_EQ(moves, expected);
    for (Board::CardRef c = 0; c < b.tableSize(); ++c) {
        // Every card is tried on a fresh copy, so that one play does not change what the next may
        // do.
        Board copy = b;
        const bool legal = std::find(moves.begin(), moves.end(),
                                     Board::Move{Board::Move::PlayTable, c}) != moves.end();
        EXPECT_EQ(!copy.playTable(c).empty(), legal) << c;
    }
}

// A level with every obstacle, two ivy cards, a hammer and two sword cards.
const std::vector<Spec>& everyObstacle() {
    // Cards sharing a spot stack in list order: the hammer lies under a 10 and one sword under a
    // 3, so both are found during play, while the rocks wait for that hammer.
    static const std::vector<Spec> table{{5, 0, PropIce},  {6, 0, PropSnow},
                                         {7, 1, PropRice}, {8, 1, PropRedSnow},
                                         {9, 2},           {1, 2, PropNone, SuitHammer},
                                         {10, 2},          {11, 3, PropRocks},
                                         {12, 4, PropIvy}, {2, 5, PropNone, SuitSword},
                                         {3, 5},           {4, 6, PropIvy},
                                         {13, 7},          {1, 7, PropNone, SuitSword}};
    return table;
}

// Random play with undo on a level that has every obstacle keeps the board sound, and taking
// every move back restores the dealt board.
TEST(BoardTest, RandomPlayKeepsTheInvariantsAndUndoRestoresTheDeal) {
    const std::vector<Spec>& table = everyObstacle();
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Board b = make(table, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {4});
        const Board dealt = b;
        std::mt19937 gen(seed);
        for (int step = 0; step < 60 && !b.hasEnded(); ++step) {
            const std::vector<Board::Move> moves = b.legalMoves();
            // Two more values than there are moves stand for undo, so a step can be drawn even
            // when no move is left. A sword play that is picked matches no branch below and does
            // nothing, as it would clear the log this test needs.
            const unsigned pick = gen() % unsigned(moves.size() + 2);
            if (pick >= moves.size()) {
                // May be refused when the log is empty, so its answer is not checked; the listed
                // moves must act.
                b.undo();
            } else if (moves[pick].kind == Board::Move::PlayTable) {
                ASSERT_FALSE(b.playTable(moves[pick].card).empty());
            } else if (moves[pick].kind == Board::Move::Draw) {
                ASSERT_FALSE(b.draw().empty());
            }
            ASSERT_EQ(b.checkInvariants(), "") << "seed " << seed << " step " << step;
        }
        // Without sword plays (which clear the log) every move can be taken back.
        while (b.canUndo()) {
            b.undo();
            ASSERT_EQ(b.checkInvariants(), "");
        }
        // An ended level has nothing to take back, so only runs still open can be compared with
        // the deal.
        if (!b.hasEnded()) {
            EXPECT_EQ(b.tableCount(), dealt.tableCount()) << "seed " << seed;
            EXPECT_EQ(b.deck(), dealt.deck());
            EXPECT_EQ(b.waste(), dealt.waste());
            EXPECT_EQ(b.score(), 0);
            EXPECT_EQ(b.gold(), 0);
            for (Board::CardRef c = 0; c < b.tableSize(); ++c) {
                EXPECT_EQ(b.card(c).faceUp, dealt.card(c).faceUp) << "seed " << seed;
                EXPECT_EQ(b.card(c).ivyCleared, dealt.card(c).ivyCleared);
            }
        }
    }
}

// Every operation, tools included, in random order and at random times (refused ones too)
// keeps the board sound.
TEST(BoardTest, EveryOperationAtAnyTimeKeepsTheInvariants) {
    const std::vector<Spec>& table = everyObstacle();
    for (unsigned seed = 1; seed <= 60; ++seed) {
        // The held swords hold a 9 twice and the impossible numbers 0 and 20, so the deal has to
        // cope with them too.
        Board b = make(table, {2, 3, 4}, {4, 9, 9, 0, 20});
        std::mt19937 gen(seed);
        for (int step = 0; step < 120 && !b.hasEnded(); ++step) {
            std::uniform_real_distribution<double> unit(0, 1);
            const unsigned op = gen() % 10;
            if (op == 0) {
                b.undo();
            } else if (op == 1) {
                b.draw();
            } else if (op == 2) {
                // Gives positions from -1 to 2, so some lie outside the row on purpose.
                b.playSword(int(gen() % 4) - 1);
            } else if (op == 3) {
                b.startRemove();
            } else if (op == 4) {
                b.cancelRemove();
            } else if (op == 5) {
                // The shuffle draws on the same generator as the choice of operations, so the seed
                // fixes the whole run.
                b.refresh(gen);
            } else if (op == 6) {
                b.startFiveMore();
            } else if (op == 7) {
                // The two draws have their own lines because C++ leaves the order of evaluating
                // arguments open; this way the suit is always drawn first.
                const double suit = unit(gen);
                const double number = unit(gen);
                b.addBatCard(suit, number);
            } else if (step > 100) {
                // Giving up ends the run, so it is allowed only from step 101 on and the earlier
                // steps go to plays on the table.
                b.giveUp();
            } else {
                // With 20 cards this gives -1 to 19: an index before the first card as well as
                // cards that are not on the table.
                b.playTable(Board::CardRef(gen() % unsigned(b.cards().size() + 1)) - 1);
            }
            ASSERT_EQ(b.checkInvariants(), "") << "seed " << seed << " step " << step;
        }
        EXPECT_GE(b.stars(), 0);
    }
}

}  // namespace
