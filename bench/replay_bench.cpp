// The cost of keeping a replay at the end of a level: writing the file and pruning a folder
// that holds the most it keeps for long (the 100 newest and the best of each of 900 levels).
// Target: <= 100 ms, well inside the result screen's 1 s drop-in. Then reading and checking a
// replay of 300 steps against its level, which `--replay` does before it plays. Target: <= 5 ms.
//
//   bench_replay_bench [benchmark flags]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "board/Replay.h"
#include "progress/ReplayStore.h"

namespace {

namespace fs = std::filesystem;

replay::Replay game(int level, int score, int steps) {
    replay::Replay r;
    r.levelIndex = level;
    r.levelHash = "0123456789abcdef";
    for (int i = 0; i < 52; ++i) {
        r.pool.push_back(i);
    }
    for (int i = 0; i < steps; ++i) {
        r.steps.push_back({i % 3 == 0 ? replay::StepKind::Draw : replay::StepKind::Play, i % 30});
    }
    r.ended = true;
    r.result = {level, score, 3, 1, 2};
    return r;
}

void BM_SaveIntoAFullFolder(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("moonfold_replay_bench_" + std::to_string(long(::getpid())));
    fs::remove_all(dir);
    replay::Store store(dir.string());
    for (int level = 0; level < 900; ++level) {
        store.save(game(level, 1000, 60));
    }
    for (int i = 0; i < 100; ++i) {
        store.save(game(i, 10, 60));
    }
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.save(game(n++ % 900, 10, 60)));
    }
    state.counters["files"] = double(store.files().size());
    fs::remove_all(dir);
}
BENCHMARK(BM_SaveIntoAFullFolder)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ReadAndCheck(benchmark::State& state) {
    const std::string text = replay::write(game(3, 10, 300));
    const std::string level =
        R"({"cards":[{"id":1,"x":300,"y":300},{"id":2,"x":400,"y":300}],"deck":[3,4,5,6]})";
    for (auto _ : state) {
        replay::Replay r;
        std::string error;
        replay::read(text, r, error);
        benchmark::DoNotOptimize(replay::check(r, level, mf::Size(1136, 640)));
    }
}
BENCHMARK(BM_ReadAndCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
