// The solver on the largest level of the pack (the most table cards, then the longest deck):
// every shuffle of a series solved once, with the median and the worst time as counters. The
// hints are timed the same way, from the deal and from points along a game (each must answer
// within 100 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "solver/Deal.h"
#include "solver/Hint.h"
#include "solver/Solver.h"
#include "tests/solver/LevelBoard.h"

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
    std::vector<std::uint64_t> nodes;
    int unknown = 0;
    for (auto _ : state) {
        ms.clear();
        nodes.clear();
        unknown = 0;
        for (const solver::Deal& d : deals) {
            const auto t0 = std::chrono::steady_clock::now();
            const solver::Result r = solver::solve(d, options);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            nodes.push_back(r.nodes);
            unknown += r.known ? 0 : 1;
            benchmark::DoNotOptimize(r.cardsLeft);
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(nodes.begin(), nodes.end());
    state.counters["level"] = level;
    state.counters["table"] = double(deals[0].table.size());
    state.counters["deck"] = double(deals[0].deck.size());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["worst_ms"] = ms.back();
    state.counters["median_states"] = double(nodes[nodes.size() / 2]);
    state.counters["most_states"] = double(nodes.back());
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

// A hint from the deal and from every fourth point of a game that follows the hints, over
// shuffles of the largest level; `proven` counts the answers whose search finished.
void BM_HintOnTheLargestLevel(benchmark::State& state) {
    static const int level = largestLevel();
    const std::string text = levelText(level);
    std::vector<double> ms;
    int proven = 0;
    for (auto _ : state) {
        ms.clear();
        proven = 0;
        for (int k = 0; k < 20; ++k) {
            Board board = boardAt(level, text, 1700000000 + k);
            for (int step = 0;; ++step) {
                const auto t0 = std::chrono::steady_clock::now();
                const solver::Hint h = solver::findHint(board);
                const auto t1 = std::chrono::steady_clock::now();
                if (step % 4 == 0) {
                    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                    proven += h.proven ? 1 : 0;
                }
                if (h.move == solver::Hint::Move::Draw) {
                    board.draw();
                } else if (h.move == solver::Hint::Move::Play) {
                    board.playTable(h.card);
                } else {
                    break;
                }
            }
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["level"] = level;
    state.counters["hints"] = double(ms.size());
    state.counters["proven"] = proven;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["worst_ms"] = ms.back();
}
BENCHMARK(BM_HintOnTheLargestLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
