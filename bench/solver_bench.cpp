// The solver on the largest level of the pack (the most table cards, then the longest deck):
// every shuffle of a series solved once, with the median and the worst time as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "solver/Deal.h"
#include "solver/Solver.h"

namespace {

std::string levelText(int index) {
    std::ifstream in(std::filesystem::path(MOONFOLD_BENCH_ASSETS) / "level" /
                         ("level_a_" + std::to_string(index + 1) + ".json"),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int largestLevel() {
    int best = 0;
    size_t bestTable = 0, bestDeck = 0;
    for (int n = 0; n < 900; ++n) {
        const solver::Deal d = solver::LevelDealer(n, levelText(n)).deal(0);
        if (d.table.size() > bestTable ||
            (d.table.size() == bestTable && d.deck.size() > bestDeck)) {
            best = n;
            bestTable = d.table.size();
            bestDeck = d.deck.size();
        }
    }
    return best;
}

void solveShuffles(benchmark::State& state, bool bestScore, int shuffles) {
    static const int level = largestLevel();
    const solver::LevelDealer dealer(level, levelText(level));
    std::vector<solver::Deal> deals;
    for (int k = 0; k < shuffles; ++k) {
        deals.push_back(dealer.deal(1700000000 + k));
    }
    solver::Options options;
    options.bestScore = bestScore;
    std::vector<double> ms;
    int unknown = 0;
    for (auto _ : state) {
        ms.clear();
        unknown = 0;
        for (const solver::Deal& d : deals) {
            const auto t0 = std::chrono::steady_clock::now();
            const solver::Result r = solver::solve(d, options);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            unknown += r.known ? 0 : 1;
            benchmark::DoNotOptimize(r.cardsLeft);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["level"] = level;
    state.counters["table"] = double(deals[0].table.size());
    state.counters["deck"] = double(deals[0].deck.size());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    state.counters["unknown"] = unknown;
}

// Fewest cards left only, as the rating plays every shuffle.
void BM_SolveLargestLevelFewestLeft(benchmark::State& state) {
    solveShuffles(state, false, 200);
}
BENCHMARK(BM_SolveLargestLevelFewestLeft)->Iterations(1)->Unit(benchmark::kMillisecond);

// With the best score as well, as `moonfold-levels solve` answers.
void BM_SolveLargestLevelBestScore(benchmark::State& state) {
    solveShuffles(state, true, 20);
}
BENCHMARK(BM_SolveLargestLevelBestScore)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
