/*
 * Checks the level generator from three sides: the level files in the built pack, the rule
 * checker, and the run of generated levels as a whole. The pack test reads a file, parses it, runs
 * checkLevel on the result and compares the text with a fresh makeLevel run. The checker tests
 * start from one small level that has no problems and spoil a single aspect of a new copy per
 * case, so checkLevel is itself tested before its verdict on the pack means much. The series tests
 * generate the levels in number order and reduce them to counts, from which they judge when
 * obstacles appear and how difficulty grows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tools/assetgen/levels/LevelGen.h"
#include "tools/assetgen/levels/LevelModel.h"

namespace assetgen::levels {
namespace {

// Binary mode keeps line endings untouched, which the byte comparison with toJson needs. A file
// that can't be opened gives an empty string, the same as an empty file, so callers test for
// empty.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream is(p, std::ios::binary);
    std::stringstream ss;
    ss << is.rdbuf();
    return ss.str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) {
        s += l + "\n";
    }
    return s;
}

// Matches on a part of the message, and other problems may be present too: one spoiled card can
// break several rules at once, and a case asks just for the one it names.
bool has(const std::vector<std::string>& problems, const std::string& part) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

TEST(LevelPack, EveryLevelFileIsTheGeneratorsAndPassesTheChecks) {
    const std::filesystem::path pack = MOONFOLD_TEST_ASSETS;
    for (int number = 1; number <= kLevelCount; ++number) {
        const std::string name = levelFileName(number);
        const std::string text = readFile(pack / name);
        // The ASSERT lines end the whole test at the first level that is missing or doesn't parse,
        // since the later steps need its contents. The EXPECT lines below let the loop go on to
        // the next level.
        ASSERT_FALSE(text.empty()) << name << " is missing";
        std::string error;
        const auto level = parseLevel(text, &error);
        ASSERT_TRUE(level) << name << ": " << error;
        EXPECT_EQ(checkLevel(*level), std::vector<std::string>{}) << name;
        // A fresh run gives the same bytes.
        EXPECT_EQ(text, toJson(makeLevel(number))) << name;
    }
}

// A small good level: a row of four on a row of five, a row of eleven over the top of the five,
// and a deck.
Level fixture() {
    // Positions in l.cards matter to the cases below: 0 to 4 are the row of five at y 300, 5 to 8
    // the row of four at y 360, 9 to 19 the row of eleven at y 240. Reordering the loops would
    // make the cases spoil the wrong cards.
    Level l;
    for (int i = 0; i < 5; ++i) {
        l.cards.push_back({260 + i * 120, 300, 0, i + 1, kPropNone});
    }
    // Each card sits halfway between two of the row of five and lies on both: card 5 at x 320
    // covers parts of card 0 at 260 and card 1 at 380.
    for (int i = 0; i < 4; ++i) {
        l.cards.push_back({320 + i * 120, 360, 0, i + 10, kPropNone});
    }
    // Ids run from 20 to 30 here, after 1 to 5 and 10 to 13 above, so no id occurs twice on the
    // table. These eleven bring the table to 20 cards; the case with 19 shows that this is too
    // few.
    for (int i = 0; i < 11; ++i) {
        l.cards.push_back({100 + i * 80, 240, 0, i + 20, kPropNone});
    }
    // Deck values may repeat ids that lie on the table, as 1 to 5 do here, without checkLevel
    // objecting.
    for (int i = 0; i < 20; ++i) {
        l.deck.push_back(i + 1);
    }
    return l;
}

TEST(LevelCheck, AcceptsTheFixture) {
    EXPECT_EQ(checkLevel(fixture()), std::vector<std::string>{});
}

TEST(LevelCheck, FindsEachKindOfFault) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // level to change as their argument.
        void (*spoil)(Level&);
        const char* expected;
    };
    const Case cases[] = {
        {"a card id outside the pool", [](Level& l) { l.cards[3].id = 53; }, "neither a pool"},
        {"a deck value outside the pool", [](Level& l) { l.deck[0] = 0; }, "deck value 0"},
        {"a pool position twice on the table", [](Level& l) { l.cards[7].id = l.cards[2].id; },
         "hold the same pool position"},
        {"too small a deck", [](Level& l) { l.deck.resize(10); }, "10 deck cards"},
        {"too few cards", [](Level& l) { l.cards.resize(19); }, "19 cards"},
        {"an unknown prop", [](Level& l) { l.cards[2].prop = 5; }, "unknown prop 5"},
        {"a card above the screen", [](Level& l) { l.cards[0].y = 120; }, "leaves the play area"},
        {"a card off the right edge of 960", [](Level& l) { l.cards[4].x = 950; },
         "play area of 960x640"},
        {"a card on the deck",
         [](Level& l) {
             // Id 7 is unused in the fixture, so moving the card doesn't also create a duplicate.
             l.cards[1] = {366, 560, 0, 7, kPropNone};
         },
         "lies on the deck"},
        {"a card on the sword fan",
         [](Level& l) {
             l.cards[1] = {800, 570, 0, 7, kPropNone};
         },
         "lies on the sword fan"},
        {"snow without ice", [](Level& l) { l.cards[0].prop = kPropSnow; }, "no ice card"},
        {"red snow without rice", [](Level& l) { l.cards[0].prop = kPropRedSnow; }, "no rice card"},
        {"rocks without a hammer", [](Level& l) { l.cards[0].prop = kPropRocks; },
         "no hammer card"},
        {"a hammer lying open",
         [](Level& l) {
             l.cards[0].prop = kPropRocks;
             // The same place card 8 already has, 320 + 3 * 120 = 680, in the upper row where
             // nothing covers it. Only its id and prop change.
             l.cards[8] = {680, 360, 0, kHammerId, kPropHammer};
         },
         "lies open"},
        {"the only ice card under snow",
         [](Level& l) {
             l.cards[0].prop = kPropIce;   // in the first row, under the second
             l.cards[5].prop = kPropSnow;  // on top of it, locked until the ice has gone
         },
         "can never be cleared"},
        {"the hammer under a rock card",
         [](Level& l) {
             // Card 1 keeps its place at x 380, under cards 5 and 6 at 320 and 440. Both become
             // rocks, which need the hammer they are lying on, so neither side can go first.
             l.cards[1] = {380, 300, 0, kHammerId, kPropHammer};
             l.cards[5].prop = kPropRocks;
             l.cards[6].prop = kPropRocks;
         },
         "can never be cleared"},
        {"every card covered",
         [](Level& l) {
             // One pile of 20 cards at a single point, with ids 1 to 20 kept distinct so that the
             // duplicate rule stays out of it.
             for (size_t i = 0; i < l.cards.size(); ++i) {
                 l.cards[i] = {500, 300, 0, static_cast<int>(i) + 1, kPropNone};
             }
         },
         "open at the start"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps one case's damage out of the next.
        Level l = fixture();
        c.spoil(l);
        const auto problems = checkLevel(l);
        EXPECT_TRUE(has(problems, c.expected)) << c.what << " gave:\n" << joined(problems);
    }
}

struct Stats {
    int cards = 0;
    int deck = 0;
    int obstacles = 0;
    std::set<int> props;
    bool hammer = false;
};

Stats statsOf(const Level& l) {
    Stats s;
    s.cards = static_cast<int>(l.cards.size());
    s.deck = static_cast<int>(l.deck.size());
    for (const LevelCard& c : l.cards) {
        // The hammer card carries a prop too, but it is a tool and not an obstacle, so it is kept
        // out of both the count and the set of props.
        if (c.id == kHammerId) {
            s.hammer = true;
        } else if (c.prop != kPropNone) {
            ++s.obstacles;
            s.props.insert(c.prop);
        }
    }
    return s;
}

// The obstacle family of a prop: ice with snow, rice with red snow, rocks, ivy.
int familyOf(int prop) {
    switch (prop) {
        case kPropSnow:
            return kPropIce;
        case kPropRedSnow:
            return kPropRice;
        default:
            return prop;
    }
}

TEST(LevelSeries, BringsInObstaclesOneAtATimeOnGentleLevels) {
    std::map<int, int> first;  // obstacle family -> first level
    for (int number = 1; number <= kLevelCount; ++number) {
        const Stats s = statsOf(makeLevel(number));
        // Props are folded into families first, so a level with both ice and snow counts as one
        // obstacle, not two.
        std::set<int> families;
        for (int p : s.props) {
            families.insert(familyOf(p));
        }
        for (int f : families) {
            if (first.count(f)) {
                continue;
            }
            // If two families were new on one level, both would be recorded with the same number,
            // and the size check below would fail. It also fails when a new family joins one that
            // is already known.
            first[f] = number;
            SCOPED_TRACE("first level with obstacle " + std::to_string(f) + ": " +
                         std::to_string(number));
            EXPECT_EQ(families.size(), 1u) << "a new obstacle shares its first level";
            EXPECT_LE(s.cards, 28);
            EXPECT_LE(s.obstacles, 3);
        }
    }
    EXPECT_EQ(first.size(), 4u);
    std::set<int> levels;
    for (auto [f, n] : first) {
        levels.insert(n);
    }
    EXPECT_EQ(levels.size(), first.size()) << "two obstacles start on the same level";
    // Looking up a missing key with [] would insert it with level 0, so these lines come after the
    // size checks on the map.
    EXPECT_EQ(first[kPropIce], introLevel(Obstacle::Ice));
    EXPECT_EQ(first[kPropIvy], introLevel(Obstacle::Ivy));
    EXPECT_EQ(first[kPropRocks], introLevel(Obstacle::Rocks));
    EXPECT_EQ(first[kPropRice], introLevel(Obstacle::Rice));
}

TEST(LevelSeries, GrowsHarderAndStaysVaried) {
    // Averages over bands of 100 levels for the table and the deck, and over thirds of the game
    // for the obstacles, which vary more from level to level.
    std::vector<double> cards(9), deckPerCard(9), obstacles(3);
    std::map<std::string, int> families;
    for (int number = 1; number <= kLevelCount; ++number) {
        std::string family;
        const Stats s = statsOf(makeLevel(number, &family));
        ++families[family];
        // Level 100 falls in band 0, level 101 in band 1 and level 900 in band 8. The vector sizes
        // and the divisors 100 and 300 rest on a game of 900 levels and must change together with
        // kLevelCount.
        const size_t band = static_cast<size_t>((number - 1) / 100);
        cards[band] += s.cards / 100.0;
        // Each level adds its own ratio of deck to table, so this is a mean of ratios, in which
        // small levels weigh as much as large ones.
        deckPerCard[band] += double(s.deck) / s.cards / 100.0;
        // Three bands make a third: bands 0 to 2 go to entry 0, which therefore collects 300
        // levels.
        obstacles[band / 3] += s.obstacles / 300.0;
    }
    // The deck follows from the curve the generator aims at (LevelCurveTest), so it only
    // stays within its range here.
    for (size_t i = 1; i < cards.size(); ++i) {
        EXPECT_GT(cards[i], cards[i - 1]) << "band " << i;
        EXPECT_GT(deckPerCard[i], 0.25) << "band " << i;
    }
    EXPECT_GT(obstacles[1], obstacles[0]);
    EXPECT_GT(obstacles[2], obstacles[1]);
    // Every level is made of a sub-shape that has a name (LevelCurveTest checks how they vary).
    const std::vector<std::string> names = layoutNames();
    for (const auto& [family, count] : families) {
        EXPECT_NE(std::find(names.begin(), names.end(), family), names.end()) << family;
    }
}

}  // namespace
}  // namespace assetgen::levels
