// The rating of levels against the solver asked deal by deal: the same counts whatever the
// threads, and a search cut short never guessed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/solver/LevelText.h"
#include "tools/levels/Rate.h"

namespace levels {
namespace {

constexpr int kShuffles = 6;
constexpr long long kClock = 1700000000;

// A small level, a mid one with obstacles and the last, largest one.
const std::vector<int> kLevels = {0, 451, 899};

std::vector<LevelRating> rate(int threads, std::uint64_t nodeLimit) {
    std::vector<std::string> texts;
    for (const int level : kLevels) {
        texts.push_back(levelText(level));
    }
    RateOptions o;
    o.shuffles = kShuffles;
    o.firstClock = kClock;
    o.threads = threads;
    o.progress = false;
    o.solver.nodeLimit = nodeLimit;
    return rateLevels(kLevels, texts, o);
}

// Every count of a rating, the times left out.
std::vector<double> counts(const LevelRating& r) {
    return {double(r.tableCards),     double(r.deckCards),    double(r.unknown),
            double(r.starsOfUnknown), double(r.starUnknown),  double(r.cleared),
            double(r.stars[1]),       double(r.stars[2]),     double(r.stars[3]),
            double(r.greedyWins),     double(r.greedyClears), r.leftSum};
}

TEST(Rate, CountsWhatTheSolverFindsDealByDeal) {
    // A tight limit leaves some deals unsettled; a generous one settles all of them.
    for (const std::uint64_t limit : {std::uint64_t(300), std::uint64_t(2'000'000)}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const std::vector<LevelRating> one = rate(1, limit);
        const std::vector<LevelRating> three = rate(3, limit);
        ASSERT_EQ(one.size(), kLevels.size());
        ASSERT_EQ(three.size(), kLevels.size());
        int unknown = 0;
        for (const LevelRating& r : one) {
            unknown += r.unknown;
        }
        EXPECT_EQ(unknown > 0, limit < 1000) << "the tight limit leaves deals unsettled";
        for (size_t i = 0; i < kLevels.size(); ++i) {
            SCOPED_TRACE("level " + std::to_string(kLevels[i]));
            const LevelRating& r = one[i];
            EXPECT_EQ(r.level, kLevels[i]);
            EXPECT_EQ(r.shuffles, kShuffles);
            EXPECT_EQ(counts(r), counts(three[i])) << "the threads changed a count";

            const solver::LevelDealer dealer(kLevels[i], levelText(kLevels[i]));
            int cleared = 0, star = 0, greedy = 0;
            double left = 0;
            for (int k = 0; k < kShuffles; ++k) {
                const solver::Deal deal = dealer.deal(kClock + k);
                solver::Options o;
                o.bestScore = false;
                const solver::Result exact = solver::solve(deal, o);
                ASSERT_TRUE(exact.known);
                cleared += exact.cleared ? 1 : 0;
                star += exact.stars > 0 ? 1 : 0;
                left += exact.cardsLeft;
                greedy += solver::starsFor(solver::playGreedy(deal).cardsLeft) > 0 ? 1 : 0;
            }
            EXPECT_EQ(r.greedyWins, greedy);
            EXPECT_LE(r.starUnknown, r.unknown);
            EXPECT_LE(r.starsOfUnknown, r.unknown - r.starUnknown);
            if (limit > 1'000'000) {
                EXPECT_EQ(r.unknown, 0);
                EXPECT_EQ(r.cleared, cleared);
                EXPECT_EQ(r.stars[1], star);
                EXPECT_DOUBLE_EQ(r.leftSum, left);
            } else {
                // What a cut search settles is true: never more clears or stars than there
                // are.
                EXPECT_LE(r.cleared, cleared);
                EXPECT_LE(r.stars[1] + r.starsOfUnknown, star);
                EXPECT_GE(r.stars[1] + r.starsOfUnknown + r.starUnknown, star);
            }
        }
    }
}

}  // namespace
}  // namespace levels
