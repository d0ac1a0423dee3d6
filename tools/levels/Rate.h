#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "solver/Solver.h"

// Rating levels: every level played over many shuffles with perfect play and by the greedy
// player, spread over threads, with a CSV per level and a chart of the rates.
namespace levels {

struct LevelRating {
    int level = 0;  // 0-based
    int tableCards = 0;
    int deckCards = 0;
    std::string obstacles;  // the kinds on the level: "ice", "ivy", "rocks", "rice", joined by +
    int shuffles = 0;
    int unknown = 0;  // shuffles whose fewest cards left the search could not settle
    // Of those, the shuffles that still showed at least one star, and those where even that
    // stayed unsettled.
    int starsOfUnknown = 0;
    int starUnknown = 0;
    int cleared = 0;
    int stars[4] = {0, 0, 0, 0};  // shuffles with at least 1, 2, 3 stars (index 0 unused)
    int greedyWins = 0;           // at least one star
    int greedyClears = 0;
    double leftSum = 0;  // fewest cards left over the known shuffles
    double millisSum = 0;
    double millisMax = 0;

    int known() const { return shuffles - unknown; }
    double rate(int n) const { return known() > 0 ? double(n) / known() : 0.0; }
    // The rate of at least one star, over the shuffles where that is settled.
    double starRate() const {
        const int settled = shuffles - starUnknown;
        return settled > 0 ? double(stars[1] + starsOfUnknown) / settled : 0.0;
    }
};

// The states each search of a deal may expand before it gives up: the most that lets all 900
// levels be rated over 1,000 shuffles in about ten minutes on two cores. A deal that needs
// more is counted as unknown.
constexpr std::uint64_t kRateNodeLimit = 12'000;

struct RateOptions {
    int shuffles = 1000;
    long long firstClock = 1700000000;  // shuffle k of every level deals with this clock + k
    int threads = 0;                    // 0: every core
    solver::Options solver;  // the node limit of each search (the rest is the rating's own)
    bool progress = true;
};

// Rates the levels whose 0-based indexes are given, reading their files from `texts` (the
// same order). The result is in the order of `indexes`.
std::vector<LevelRating> rateLevels(const std::vector<int>& indexes,
                                    const std::vector<std::string>& texts,
                                    const RateOptions& options);

std::string toCsv(const std::vector<LevelRating>& ratings);
// Draws the chart; false when the PNG cannot be written.
bool writeChart(const std::vector<LevelRating>& ratings, const std::string& path);

}  // namespace levels
