#include "progress/Statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "progress/UserData.h"
#include "tests/support/StoreFileFixture.h"

namespace {

GameEnd won(int level, int stars, int score, int cardsLeft) {
    GameEnd e;
    e.level = level;
    e.ended = true;
    e.stars = stars;
    e.score = score;
    e.cardsLeft = cardsLeft;
    return e;
}

GameEnd lost(int level, int cardsLeft) {
    GameEnd e = won(level, 0, 300, cardsLeft);
    return e;
}

GameEnd gaveUp(int level) {
    GameEnd e;
    e.level = level;
    e.cardsLeft = 9;
    return e;
}

// Wins, losses and give-ups in a row: the streak, the bests of each level and the totals.
TEST(Statistics, ASequenceOfGamesGivesTheTotalsStreaksAndBests) {
    Statistics s;
    const struct {
        GameEnd end;
        int streak;
        int bestStreak;
    } games[] = {
        {won(0, 3, 1500, 0), 1, 1}, {won(1, 1, 900, 2), 2, 2}, {lost(1, 5), 0, 2},
        {gaveUp(1), 0, 2},          {won(1, 2, 700, 1), 1, 2}, {won(2, 3, 800, 0), 2, 2},
        {won(3, 3, 800, 0), 3, 3},  {gaveUp(4), 0, 3},
    };
    for (const auto& g : games) {
        s.gameStarted(g.end.level);
        GameEnd end = g.end;
        end.cardsPlayed = 10;
        end.combos = 1;
        end.bestCombo = 4 + g.end.level;
        end.hints = g.end.level == 1 ? 2 : 0;
        s.gameEnded(end);
        EXPECT_EQ(s.streak, g.streak);
        EXPECT_EQ(s.bestStreak, g.bestStreak);
    }
    EXPECT_EQ(s.games, 8);
    EXPECT_EQ(s.wins, 5);
    EXPECT_EQ(s.winRate(), 62);
    EXPECT_EQ(s.cardsPlayed, 80);
    EXPECT_EQ(s.combos, 8);
    EXPECT_EQ(s.bestCombo, 8);
    // Level 1: stars and score each keep their best; the fewest cards left counts the loss
    // too, the give-up (no end) does not.
    EXPECT_EQ(s.level(1), (LevelStats{4, 2, 900, 2, 1, 8}));
    EXPECT_EQ(s.level(0), (LevelStats{1, 1, 1500, 3, 0, 0}));
    EXPECT_EQ(s.level(4), (LevelStats{1, 0, 0, 0, -1, 0}));
    EXPECT_EQ(s.level(5), LevelStats{});

    const Statistics again(s.text());
    EXPECT_TRUE(again.usable());
    EXPECT_EQ(again.text(), s.text());
    EXPECT_EQ(again.levels(), s.levels());
}

// Stored text of any shape reads without a crash; what is good in it is kept.
TEST(Statistics, BrokenOrHostileTextKeepsWhatIsGood) {
    const struct {
        std::string text;
        bool usable;
        int games;
        int wins;
        std::vector<int> levels;
    } cases[] = {
        {"", true, 0, 0, {}},
        {"not json", false, 0, 0, {}},
        {"[1,2]", false, 0, 0, {}},
        {std::string(100000, '['), false, 0, 0, {}},
        {R"({"games":7,"wins":"many"})", true, 7, 0, {}},
        {R"({"games":-3,"wins":2})", true, 0, 2, {}},
        {R"({"games":1e300,"wins":2.5})", true, 0, 0, {}},
        {R"({"games":4,"levels":[1,2]})", true, 4, 0, {}},
        {R"({"levels":{"3":{"plays":2},"x":{},"900":{},"-1":{},"07":{},"5":7}})", true, 0, 0, {3}},
        {R"({"games":99999999999,"levels":{"12":{"plays":"2","wins":1}}})", true, 0, 0, {12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        const Statistics s(c.text);
        EXPECT_EQ(s.usable(), c.usable);
        EXPECT_EQ(s.games, c.games);
        EXPECT_EQ(s.wins, c.wins);
        std::vector<int> levels;
        for (const auto& [level, stats] : s.levels()) {
            levels.push_back(level);
        }
        EXPECT_EQ(levels, c.levels);
        // Whatever was read writes back to text that reads the same.
        EXPECT_EQ(Statistics(s.text()).text(), s.text());
    }
    const Statistics kept(R"({"levels":{"12":{"plays":"2","wins":1,"bestStars":9}}})");
    EXPECT_EQ(kept.level(12), (LevelStats{0, 1, 0, 3, -1, 0}));
}

TEST(Statistics, CountersStopAtTheTopOfTheirRange) {
    Statistics s(R"({"games":2147483647,"goldEarned":2147483600})");
    s.gameStarted(0);
    s.addGoldEarned(1000);
    s.addGoldSpent(-5);
    s.gameStarted(900);  // not a level: not counted
    EXPECT_EQ(s.games, 2147483647);
    EXPECT_EQ(s.goldEarned, 2147483647);
    EXPECT_EQ(s.goldSpent, 0);
    EXPECT_EQ(s.levels().size(), 1u);
}

class StatisticsStoreTest : public mf::test::StoreFileFixture {};

// Gold earned and spent follow every change of gold, the games are written at once, and all
// of it is there for the next run.
TEST_F(StatisticsStoreTest, TheStoreWritesTheStatisticsAtOnce) {
    {
        UserData u(file);
        u.AddGold(12);
        u.UseGold(50);
        u.SetRate(1);  // pays 500
        u.RecordGameStart(6);
        mf::LocalStorage other;  // a second connection sees only what was committed
        ASSERT_TRUE(other.open(file));
        const Statistics stored(other.get("stats").value_or(""));
        EXPECT_EQ(stored.goldEarned, 512);
        EXPECT_EQ(stored.goldSpent, 50);
        EXPECT_EQ(stored.level(6).plays, 1);
        u.RecordGameEnd(won(6, 2, 640, 1));
    }
    UserData again(file);
    EXPECT_EQ(again.GetStats().wins, 1);
    EXPECT_EQ(again.GetStats().level(6), (LevelStats{1, 1, 640, 2, 1, 0}));
}

// Statistics that cannot be read are kept aside under a key of their own, never overwritten.
TEST_F(StatisticsStoreTest, UnreadableStatisticsAreKeptAside) {
    mf::clock::pin(1700000000);
    {
        mf::LocalStorage s;
        ASSERT_TRUE(s.open(file));
        s.set("stats", "{\"games\":3,");
    }
    {
        UserData u(file);
        EXPECT_EQ(u.GetStats().games, 0);
        u.RecordGameStart(0);
    }
    mf::LocalStorage s;
    ASSERT_TRUE(s.open(file));
    EXPECT_EQ(s.get("stats.unusable.1700000000").value_or(""), "{\"games\":3,");
    EXPECT_EQ(Statistics(s.get("stats").value_or("")).games, 1);
}

}  // namespace
