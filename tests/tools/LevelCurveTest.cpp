// The pack against the aims of its design, measured afresh: every level played over a few
// shuffles (the generator tuned its levels on deals of other clocks)
// by the greedy player and, where it fails, by perfect play. Each measure is checked within
// its statistical error at that number of shuffles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/levels/LevelGen.h"
#include "tools/assetgen/levels/LevelModel.h"

namespace assetgen::levels {
namespace {

// The shuffles a level is measured on: clocks far apart, and a run of consecutive clocks as a
// rating deals them (their shuffles are alike in a way that spaced clocks do not show, so a
// level may meet the aims on one and miss them on the other). Both lie apart from the
// generator's clocks. Perfect play is tried on the first `solved` deals of each.
struct Sample {
    const char* name;
    DealClocks clocks;
    int deals;
    int solved;
};
constexpr int kShuffles = 100;
constexpr Sample kSamples[] = {
    {"spaced clocks", {1700000000, 104729, kShuffles}, kShuffles, kShuffles},
    {"consecutive clocks", {1800000000, 1, 1}, 200, 50},
};
// Standard errors a measure may stray: by chance about one level in 4,000 goes further.
constexpr double kZ = 3.5;
constexpr double kStarRate = 0.95;
constexpr double kCurveSlack = 0.05;
constexpr double kIntroGreedy = 0.60;

std::string levelText(int number) {
    std::ifstream is(std::filesystem::path(MOONFOLD_TEST_ASSETS) / levelFileName(number),
                     std::ios::binary);
    std::stringstream ss;
    ss << is.rdbuf();
    return ss.str();
}

double error(double rate, int n) {
    return kZ * std::sqrt(rate * (1 - rate) / n);
}

using Measured = DealRates;

// Every level measured on `sample`, by level number - 1.
std::vector<Measured> measurePack(const Sample& sample) {
    std::vector<Measured> out(static_cast<size_t>(kLevelCount));
    std::vector<std::thread> threads;
    constexpr int kThreads = 2;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&out, &sample, t] {
            for (int number = 1 + t; number <= kLevelCount; number += kThreads) {
                out[static_cast<size_t>(number - 1)] = rateOnDeals(
                    number, levelText(number), sample.clocks, sample.deals, 200000, sample.solved);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    return out;
}

// The obstacle kinds on a level, by the prop that brings each in.
std::set<int> obstaclesOf(const Level& level) {
    std::set<int> kinds;
    for (const LevelCard& c : level.cards) {
        if (c.prop == kPropIce || c.prop == kPropSnow) {
            kinds.insert(kPropIce);
        } else if (c.prop == kPropRice || c.prop == kPropRedSnow) {
            kinds.insert(kPropRice);
        } else if (c.prop == kPropRocks || c.prop == kPropHammer) {
            kinds.insert(kPropRocks);
        } else if (c.prop == kPropIvy) {
            kinds.insert(kPropIvy);
        }
    }
    return kinds;
}

TEST(LevelCurve, EveryLevelIsWonWithAStarAndFollowsTheCurve) {
#ifdef MOONFOLD_INSTRUMENTED
    GTEST_SKIP() << "the rating of the whole pack runs in the plain builds";
#endif
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        const std::vector<Measured> m = measurePack(sample);
        std::map<int, int> firstOf;  // obstacle -> the level that brings it in
        for (int number = 1; number <= kLevelCount; ++number) {
            SCOPED_TRACE("level " + std::to_string(number));
            const Measured& r = m[static_cast<size_t>(number - 1)];
            const double aim = greedyTarget(number);
            EXPECT_GE(r.star, kStarRate - error(kStarRate, sample.solved));
            EXPECT_NEAR(r.greedy, aim, kCurveSlack + error(aim, sample.deals));
            const auto level = parseLevel(levelText(number), nullptr);
            ASSERT_TRUE(level);
            const std::set<int> kinds = obstaclesOf(*level);
            for (const int kind : kinds) {
                firstOf.emplace(kind, number);
            }
            // A new obstacle comes alone on its first three levels, where the greedy player
            // mostly wins.
            for (const auto& [kind, first] : firstOf) {
                if (number < first + 3) {
                    EXPECT_EQ(kinds, std::set<int>{kind});
                    EXPECT_GE(aim, kIntroGreedy);
                    EXPECT_GE(r.greedy, kIntroGreedy - error(kIntroGreedy, sample.deals));
                }
            }
        }
        EXPECT_EQ(firstOf.size(), 4u);
        // Over each page of ten levels the errors mostly cancel: the page's mean lies near the
        // curve's far more closely.
        for (int page = 0; page < kLevelCount / 10; ++page) {
            double greedy = 0, aim = 0;
            for (int number = page * 10 + 1; number <= page * 10 + 10; ++number) {
                greedy += m[static_cast<size_t>(number - 1)].greedy / 10;
                aim += greedyTarget(number) / 10;
            }
            EXPECT_NEAR(greedy, aim, kCurveSlack + error(aim, sample.deals * 10))
                << "page " << page + 1;
        }
    }
}

// The levels searched again for a greedy rate steady across runs of consecutive clocks keep
// it, and a level far off its curve is turned down with the run that shows it.
TEST(LevelCurve, SteadyLevelsHoldOnEveryRun) {
    for (const int number : {189, 219, 379, 503, 591, 703, 706, 757}) {
        std::string why;
        EXPECT_TRUE(steadyOnRuns(number, makeLevel(number), &why)) << number << ": " << why;
    }
    // These two were also held within 4 points on the rating's run, where a steady pin of
    // each still lay more than 5 points above the curve.
    for (const int number : {503, 703}) {
        std::string why;
        EXPECT_TRUE(nearCurveOnRun(number, makeLevel(number), 1700000000, 0.04, &why))
            << number << ": " << why;
    }
    std::string why;
    EXPECT_FALSE(steadyOnRuns(1, makeLevel(757), &why));
    EXPECT_NE(why.find("aim 95.0 %"), std::string::npos) << why;
}

TEST(LevelCurve, TheCurveStartsHighFallsSlowlyAndMarksEveryPage) {
    EXPECT_GE(greedyTarget(1), 0.85);
    double lastPage = 1;
    for (int page = 0; page < kLevelCount / 10; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const int first = page * 10 + 1;
        double mean = 0;
        for (int number = first; number < first + 10; ++number) {
            mean += greedyTarget(number) / 10;
            if (number != first) {
                EXPECT_GT(greedyTarget(first), greedyTarget(number));
            }
            if (number != first + 9) {
                EXPECT_LT(greedyTarget(first + 9), greedyTarget(number));
            }
        }
        // Slowly: never by more than three points from one page to the next.
        EXPECT_LE(mean, lastPage + 0.02);
        EXPECT_GE(mean, lastPage - 0.03 - (page == 0 ? 1 : 0));
        lastPage = mean;
    }
    EXPECT_LT(lastPage, greedyTarget(1) - 0.2);
}

TEST(LevelCurve, LayoutsAreManyAndNoneComesBackOften) {
    const std::vector<std::string> names = layoutNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    std::map<std::string, int> used;
    std::vector<std::string> of;
    for (int number = 1; number <= kLevelCount; ++number) {
        of.push_back(layoutOf(number));
        ++used[of.back()];
    }
    // Every named sub-shape stands on some level.
    EXPECT_GE(names.size(), 40u);
    for (const std::string& name : names) {
        EXPECT_GT(used[name], 0) << name << " is on no level";
    }
    for (size_t start = 0; start + 20 <= of.size(); ++start) {
        std::map<std::string, int> window;
        for (size_t k = start; k < start + 20; ++k) {
            EXPECT_LE(++window[of[k]], 3)
                << of[k] << " in levels " << start + 1 << " to " << start + 20;
        }
    }
    // A layout by name from a seed, for deals made at run time: the same cards every time, as
    // many as asked (about as many as the first level of that layout lays).
    std::set<std::string> tried;
    for (int number = 1; number <= kLevelCount; ++number) {
        if (!tried.insert(of[static_cast<size_t>(number - 1)]).second) {
            continue;
        }
        const std::string& name = of[static_cast<size_t>(number - 1)];
        const auto level = parseLevel(levelText(number), nullptr);
        ASSERT_TRUE(level);
        const int lo = std::max(kMinCards, static_cast<int>(level->cards.size()) - 4);
        const int hi = std::min(kMaxCards, lo + 8);
        const auto cards = makeLayout(name, 7, lo, hi);
        EXPECT_GE(static_cast<int>(cards.size()), lo) << name;
        EXPECT_LE(static_cast<int>(cards.size()), hi) << name;
        EXPECT_EQ(cards, makeLayout(name, 7, lo, hi)) << name;
    }
    EXPECT_TRUE(makeLayout("no such layout", 7, 30, 36).empty());
}

TEST(LevelCurve, ForcedChainsStayShort) {
    for (int number = 1; number <= kLevelCount; ++number) {
        const auto level = parseLevel(levelText(number), nullptr);
        ASSERT_TRUE(level);
        EXPECT_LE(chainOf(*level), chainLimit(number) + 2) << "level " << number;
    }
}

}  // namespace
}  // namespace assetgen::levels
