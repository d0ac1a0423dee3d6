// The daily deal made for every day of a year, as a player's first look at the calendar makes
// it off the main thread: the median and the worst time a day, the most attempts a day needed
// and the days left unproven, as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "daily/DailyDate.h"
#include "daily/DailyDeal.h"

namespace {

void BM_DailyDealsOfAYear(benchmark::State& state) {
    std::vector<double> ms;
    int mostAttempts = 0, unproven = 0;
    double states = 0;
    for (auto _ : state) {
        ms.clear();
        mostAttempts = 0;
        unproven = 0;
        states = 0;
        for (daily::Date d{2027, 1, 1}; d.year == 2027; d = daily::addDays(d, 1)) {
            const auto t0 = std::chrono::steady_clock::now();
            const daily::DailyDeal deal = daily::makeDailyDeal(d);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            mostAttempts = std::max(mostAttempts, deal.attempt + 1);
            unproven += deal.proven ? 0 : 1;
            states += double(deal.nodes);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.counters["worst_ms"] = ms.back();
    state.counters["most_attempts"] = mostAttempts;
    state.counters["unproven"] = unproven;
    state.counters["mean_states"] = states / double(ms.size());
}
BENCHMARK(BM_DailyDealsOfAYear)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
