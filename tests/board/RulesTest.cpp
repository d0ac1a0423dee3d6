/*
 * Checks the card rules as plain function calls on small hand-built cards, with no board behind
 * them. The tests share only the `card` helper, so they can run in any order. The rules do feed
 * one another: `computeCovering` fills `coveredBy` and `belowCount`, which `isCovered`,
 * `dealFaces` and `earnsGold` then depend on, but here those fields are set by hand so that each
 * rule is tested alone. Where a rule depends on chance, the draw is passed in as a number or a
 * callable, which keeps the expected values exact.
 */
#include <gtest/gtest.h>

#include <map>

#include "board/Rules.h"

namespace {

// Sets only the four basic fields. `coveredBy` and `belowCount` keep their defaults, and the tests
// that need them fill them in afterwards.
CardInfo card(int id, int number, PropCardType prop = PropNone, CardSuit suit = Suit0) {
    CardInfo c;
    c.id = id;
    c.number = number;
    c.prop = prop;
    c.suit = suit;
    return c;
}

TEST(RulesTest, MatchIsNeighbourWithKingAndAceJoined) {
    // The ranks form a ring: 13 on 1 and 1 on 13 both match, while equal ranks (7 on 7) and a gap
    // of two (11 on 13) do not.
    const struct {
        int number, top;
        bool match;
    } cases[] = {{1, 13, true}, {12, 13, true}, {2, 1, true},    {13, 1, true},
                 {7, 7, false}, {5, 7, false},  {11, 13, false}, {6, 5, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(rules::matches(c.number, c.top), c.match) << c.number << " on " << c.top;
    }
}

TEST(RulesTest, CoveredByLockOrByACardStillOnTheTable) {
    std::map<int, int> table{{2, 0}, {3, 0}};
    CardInfo under = card(1, 5);
    // Id 4 is not on the table, so only card 2 holds this one down. Once 2 is erased the card is
    // free, although card 3 is still there, because 3 is not in its `coveredBy`.
    under.coveredBy = {2, 4};
    EXPECT_TRUE(rules::isCovered(under, {}, table));
    table.erase(2);
    EXPECT_FALSE(rules::isCovered(under, {}, table));

    // These cards have an empty `coveredBy`, so the prop alone decides. The three flags release
    // rocks, snow and red snow in that order, and one flag does not stand in for another: snow
    // stays covered with {true, false, true}. Ice and ivy do not count as covering here.
    const struct {
        PropCardType prop;
        rules::Releases released;
        bool covered;
    } locks[] = {{PropRocks, {}, true},
                 {PropRocks, {true, false, false}, false},
                 {PropSnow, {true, false, true}, true},
                 {PropSnow, {false, true, false}, false},
                 {PropRedSnow, {}, true},
                 {PropRedSnow, {false, false, true}, false},
                 {PropIce, {}, false},
                 {PropIvy, {}, false}};
    for (const auto& l : locks) {
        EXPECT_EQ(rules::isCovered(card(9, 1, l.prop), l.released, table), l.covered)
            << "prop " << int(l.prop);
    }
}

TEST(RulesTest, CoveringLaysLaterCardsOnEarlierOnes) {
    // Two side by side (80 apart, wider than a card), one over both, one over all three; and
    // one far off.
    const mf::Size win(1136, 640);
    std::vector<CardInfo> cards{card(1, 1), card(2, 2), card(3, 3), card(4, 4), card(5, 5)};
    const int xy[][2] = {{460, 300}, {540, 300}, {500, 400}, {500, 350}, {100, 100}};
    std::vector<mf::Vec2> pos;
    for (auto& p : xy) {
        pos.push_back(rules::tablePosition(p[0], p[1], win));
    }
    std::vector<std::pair<int, int>> heard;
    // Covering depends on both overlap and list order, so a card can only be covered by one that
    // comes later. Card 4 overlaps the first three and gets a `belowCount` of 3; card 5 is later
    // still but touches none, so it stays at 0.
    rules::computeCovering(cards, pos,
                           [&](int lower, int upper) { heard.emplace_back(lower, upper); });
    EXPECT_EQ(cards[0].coveredBy, (std::set<int>{3, 4}));
    EXPECT_EQ(cards[1].coveredBy, (std::set<int>{3, 4}));
    EXPECT_EQ(cards[2].coveredBy, (std::set<int>{4}));
    EXPECT_TRUE(cards[3].coveredBy.empty());
    EXPECT_EQ(cards[0].belowCount, 0);
    EXPECT_EQ(cards[2].belowCount, 2);
    EXPECT_EQ(cards[3].belowCount, 3);
    EXPECT_EQ(cards[4].belowCount, 0);
    // The order of the calls is checked too: grouped by the upper card, with the lower ones
    // ascending inside each group.
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {1, 4}, {2, 4}, {3, 4}}));
    // Table point (500, 376) lands on the middle of the 1136 by 640 window.
    EXPECT_EQ(rules::tablePosition(500, 376, win), mf::Vec2(568, 320));
}

TEST(RulesTest, DealFacesAndSwordPlanting) {
    // 1: free; 2: covered, its number held; 3: covered with ice; 4: covered, plantable;
    // 5: covered, would be next; 6: rocks, uncovered; 7: the hammer, covered.
    std::vector<CardInfo> cards{card(1, 1),
                                card(2, 7),
                                card(3, 8, PropIce),
                                card(4, 9),
                                card(5, 10),
                                card(6, 2, PropRocks),
                                card(7, 1, PropHammer, SuitHammer)};
    // These are indexes, so they mean cards 2, 3, 4, 5 and 7. Id 99 belongs to no card in the
    // list, so nothing dealt here can uncover them.
    for (int i : {1, 2, 3, 4, 6}) {
        cards[size_t(i)].coveredBy = {99};
    }
    // Each run works on a fresh copy because `dealFaces` changes the cards through the pointers.
    // The copy is complete before its addresses are taken, since growing the vector would move the
    // cards. The result pairs the planted card's id, or 0 for none, with the changed cards.
    auto run = [&](bool mayPlant, std::set<int> held) {
        std::vector<CardInfo> copy = cards;
        std::vector<CardInfo*> ptrs;
        for (auto& c : copy) {
            ptrs.push_back(&c);
        }
        const int planted = rules::dealFaces(ptrs, mayPlant, held);
        return std::make_pair(planted, copy);
    };
    // Card 2 is passed over because 7 is held and card 3 because of its ice, so the sword goes to
    // card 4.
    auto [planted, dealt] = run(true, {7});
    EXPECT_EQ(planted, 4);
    EXPECT_EQ(dealt[3].suit, SuitSword);
    // Card 4 shows its face although covered, because it took the sword, and so does the covered
    // hammer. Card 6 has nothing on it but stays face down under its rocks.
    const bool faces[] = {true, false, false, true, false, false, true};
    for (size_t i = 0; i < dealt.size(); ++i) {
        EXPECT_EQ(dealt[i].faceUp, faces[i]) << "card " << i + 1;
    }
    EXPECT_EQ(run(false, {}).first, 0);
    // With 7, 9 and 10 held, the covered cards left are the iced one and the hammer, and neither
    // may take the sword. Holding only 9 makes card 2 the first choice.
    EXPECT_EQ(run(true, {7, 9, 10}).first, 0);
    EXPECT_EQ(run(true, {9}).first, 2);

    EXPECT_FALSE(rules::levelMayGetSword(1));
    EXPECT_FALSE(rules::levelMayGetSword(2));
    EXPECT_TRUE(rules::levelMayGetSword(0));
    // The limit itself counts: 0.2 plants, 0.19 does not.
    EXPECT_FALSE(rules::plantsSword(0.19));
    EXPECT_TRUE(rules::plantsSword(0.2));
}

TEST(RulesTest, ScoresCombosAndGold) {
    // The score grows by 10 a step from 100 and stops at 150 from the sixth card on. The combo
    // number starts at the fifth card as the count less 4, and the sound level follows it up to 5,
    // so 9 and 20 sound alike.
    const int scores[] = {100, 110, 120, 130, 140, 150, 150, 150};
    const int numbers[] = {0, 0, 0, 0, 1, 2, 3, 4};
    const int sounds[] = {0, 0, 0, 0, 1, 2, 3, 4};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rules::scoreForCombo(i + 1), scores[i]);
        EXPECT_EQ(rules::comboNumber(i + 1), numbers[i]);
        EXPECT_EQ(rules::comboSoundLevel(i + 1), sounds[i]);
    }
    EXPECT_EQ(rules::comboSoundLevel(9), 5);
    EXPECT_EQ(rules::comboSoundLevel(20), 5);
    EXPECT_FALSE(rules::comboEndSounds(4));
    EXPECT_TRUE(rules::comboEndSounds(5));

    // A card with none below it earns gold, unless it is an ivy copy.
    CardInfo peak = card(1, 3);
    EXPECT_TRUE(rules::earnsGold(peak));
    peak.belowCount = 2;
    EXPECT_FALSE(rules::earnsGold(peak));
    EXPECT_FALSE(rules::earnsGold(card(2, 3, PropIvyCopy)));
}

TEST(RulesTest, DeckFanSwordSlotsMusicAndBats) {
    const mf::Vec2 deck(434, 74);
    const float x0 = rules::deckFanPosition(deck, 100, 0).x;
    // The sum comes to 432 + 18 = 450, the x of the first card in the fan.
    EXPECT_EQ(x0, float(int(434 + 5 - 50 + 43) + 18));
    // The steps between cards shrink from 16 by 2 each time until they reach 0, so the tenth card
    // lies exactly on the ninth.
    const int gaps[] = {0, 16, 30, 42, 52, 60, 66, 70, 72, 72};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(rules::deckFanPosition(deck, 100, i), mf::Vec2(x0 + float(gaps[i]), 74)) << i;
    }

    // The result is the index at which the number would keep the list ascending: 8 goes between 7
    // and 9, at index 2, and 13 at the end. A number already in the list gives -1.
    EXPECT_EQ(rules::getSwordIdx({}, 5), 0);
    EXPECT_EQ(rules::getSwordIdx({3, 7, 9}, 1), 0);
    EXPECT_EQ(rules::getSwordIdx({3, 7, 9}, 8), 2);
    EXPECT_EQ(rules::getSwordIdx({3, 7, 9}, 13), 3);
    EXPECT_EQ(rules::getSwordIdx({3, 7, 9}, 7), -1);

    EXPECT_EQ(rules::musicTrack(99, 0.9), 4);
    EXPECT_EQ(rules::musicTrack(199, 0.1), 4);
    EXPECT_EQ(rules::musicTrack(5, 0.68), 2);
    EXPECT_EQ(rules::musicTrack(5, 0.5), 3);
    EXPECT_EQ(rules::musicTrack(5, 0.34), 1);
    // The fixed track takes no draw; the others take exactly one.
    for (const auto& [level, draws] : {std::pair{99, 0}, std::pair{899, 0}, std::pair{98, 1}}) {
        int taken = 0;
        // Given a callable, the rule draws only when it needs to. An extra draw would shift the
        // results of whatever shares the same random source.
        rules::musicTrack(level, [&taken] {
            ++taken;
            return 0.5;
        });
        EXPECT_EQ(taken, draws) << "level " << level;
    }
    // A draw just below 1 must still give the last style, 2, and not run past it.
    EXPECT_EQ(rules::flyInStyle(0.999), 2);
    EXPECT_EQ(rules::flyInStyle(0.0), 0);

    const CardInfo king = card(1, 13), five = card(2, 5);
    // The number is one above the given card, with 13 wrapping to 1. Without a card the second
    // argument comes back unchanged.
    EXPECT_EQ(rules::lastBatNumber(&king, 7), 1);
    EXPECT_EQ(rules::lastBatNumber(&five, 7), 6);
    EXPECT_EQ(rules::lastBatNumber(nullptr, 7), 7);

    const rules::Hop hop = rules::hopToWaste(mf::Vec2(100, 400), mf::Vec2(637, 76));
    EXPECT_GE(hop.tilt, -75);
    EXPECT_LE(hop.tilt, 75);
    // (368.5, 238) is the midpoint between start and waste. Half the way is about 313.6 long,
    // which at 0.0008 per unit gives roughly 0.251. The tilt is only held to a range.
    EXPECT_NEAR(hop.halfTime, 0.0008 * mf::Vec2(100, 400).distance(mf::Vec2(368.5f, 238)), 1e-5);
}

}  // namespace
