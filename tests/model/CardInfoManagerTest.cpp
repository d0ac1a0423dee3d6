#include "model/CardInfoManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"

namespace {

std::string order(const CCardInfoManager& m) {
    std::string s;
    for (int k = 1; k <= CCardInfoManager::kPoolSize; ++k) {
        const tagCardItem c = m.GetCard(k);
        s += std::to_string(int(c.suit)) + ":" + std::to_string(c.number) + " ";
    }
    return s;
}

struct PinnedClock {
    explicit PinnedClock(int64_t t) { mf::clock::pin(t); }
    ~PinnedClock() { mf::clock::pin(std::nullopt); }
};

TEST(CardInfoManager, FreshPoolIsFourSortedBlocks) {
    const CCardInfoManager m;
    ASSERT_EQ(m.pool.size(), 52u);
    const struct {
        int index, suit, number;
    } cases[] = {{1, 0, 1}, {13, 0, 13}, {14, 1, 1}, {27, 2, 1}, {40, 3, 1}, {52, 3, 13}};
    for (const auto& c : cases) {
        EXPECT_EQ(int(m.GetCard(c.index).suit), c.suit) << c.index;
        EXPECT_EQ(m.GetCard(c.index).number, c.number) << c.index;
    }
}

TEST(CardInfoManager, ShufflesKeepEachBlockAndItsThirteen) {
    CCardInfoManager m;
    for (int round = 0; round < 200; ++round) {
        PinnedClock clock(1000 + round);
        m.Shuffle();
        for (int block = 0; block < 4; ++block) {
            std::array<int, 14> seen{};
            for (int k = block * 13 + 1; k <= block * 13 + 13; ++k) {
                const tagCardItem c = m.GetCard(k);
                ASSERT_EQ(int(c.suit), block) << "position " << k;
                ASSERT_GE(c.number, 1);
                ASSERT_LE(c.number, 13);
                ++seen[size_t(c.number)];
            }
            EXPECT_EQ(m.GetCard(block * 13 + 13).number, 13);
            for (int n = 1; n <= 13; ++n) {
                ASSERT_EQ(seen[size_t(n)], 1) << "block " << block << " number " << n;
            }
        }
    }
}

// The order dealt from a fresh pool with the clock pinned: a run started with the same clock
// deals the same cards. A change here changes every pinned replay.
TEST(CardInfoManager, GoldenShuffleWithAPinnedClock) {
    CCardInfoManager m;
    PinnedClock clock(1700000000);
    m.Shuffle();
    EXPECT_EQ(order(m),
              "0:2 0:11 0:12 0:7 0:8 0:9 0:3 0:5 0:6 0:1 0:10 0:4 0:13 "
              "1:9 1:11 1:6 1:1 1:10 1:8 1:4 1:2 1:12 1:7 1:3 1:5 1:13 "
              "2:6 2:5 2:3 2:8 2:11 2:12 2:9 2:7 2:4 2:2 2:10 2:1 2:13 "
              "3:8 3:9 3:11 3:5 3:10 3:1 3:12 3:6 3:7 3:3 3:4 3:2 3:13 ");
    m.Shuffle();  // the second shuffle starts from the first one's order
    EXPECT_EQ(order(m),
              "0:11 0:10 0:4 0:3 0:5 0:6 0:12 0:8 0:9 0:2 0:1 0:7 0:13 "
              "1:12 1:3 1:8 1:9 1:7 1:2 1:1 1:11 1:5 1:4 1:6 1:10 1:13 "
              "2:12 2:11 2:3 2:7 2:10 2:1 2:4 2:9 2:8 2:5 2:2 2:6 2:13 "
              "3:6 3:7 3:4 3:10 3:3 3:8 3:2 3:1 3:12 3:11 3:5 3:9 3:13 ");
    // The shuffle leaves the generator where the play screen's draws go on from.
    EXPECT_EQ(mf::random::next(), 837938468);
}

TEST(CardInfoManager, EveryNumberIsEquallyLikelyAtEveryShuffledPosition) {
    // A biased shuffle (such as swapping with any position each step) favours some numbers at
    // some positions by well over 10%; a uniform one stays within a few percent.
    constexpr int kRounds = 12000;
    std::array<std::array<int, 13>, 12> counts{};
    for (int round = 0; round < kRounds; ++round) {
        CCardInfoManager fresh;
        PinnedClock clock(round);
        fresh.Shuffle();
        for (int pos = 0; pos < 12; ++pos) {
            ++counts[size_t(pos)][size_t(fresh.GetCard(pos + 1).number)];
        }
    }
    const double expected = kRounds / 12.0;
    for (int pos = 0; pos < 12; ++pos) {
        for (int n = 1; n <= 12; ++n) {
            EXPECT_NEAR(counts[size_t(pos)][size_t(n)], expected, expected * 0.12)
                << "position " << pos + 1 << " number " << n;
        }
    }
}

TEST(CardInfo, CoverIndexesAreACopy) {
    CardInfo card;
    EXPECT_TRUE(card.GetCoverIndexes().empty());
    card.coveredBy = {3, 1};
    std::set<int32_t> got = card.GetCoverIndexes();
    EXPECT_EQ(got, (std::set<int32_t>{1, 3}));
    got.insert(9);
    EXPECT_EQ(card.coveredBy.size(), 2u);
    const CardInfo copy = card;
    card.coveredBy.clear();
    EXPECT_EQ(copy.coveredBy.size(), 2u);
}

}  // namespace
