// The cost of the store's per-frame write and of loading a level.
//
// First, printed before the rest: `UserData::SetScrollX`, which the level map calls once a frame,
// as 20,000 back-to-back calls (five and a half minutes of frames at 60 a second, without the
// sleeping), with the latency of every call. The same writes through SQLite's default settings
// (rollback journal, a sync per commit) and through WAL with a sync per commit are measured
// beside it. Targets: median <= 50 us, 99.9th percentile <= 1 ms. Then the same calls, one a
// millisecond, while another process writes 100 MB to a file beside the store and syncs it:
// the store's write goes to its background connection, so the call should not feel the disk.
// Target: p99.9 <= 1 ms.
//
// Then (Google Benchmark): one coin of the count-up with the statistics of all 900 levels, and
// parsing the largest level file of the asset pack and dealing it
// (the pool's shuffle, the parse, and the covering of every table card by the later ones).
// Target: <= 1 ms. Without the pack, a 60-card level is written and used instead.
//
//   bench_store_bench [--store_calls=N] [--assets=DIR] [benchmark flags]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "model/CardGeometry.h"
#include "model/Level.h"
#include "model/XpMath.h"
#include "progress/UserData.h"

#ifndef MOONFOLD_BENCH_ASSETS
#define MOONFOLD_BENCH_ASSETS ""
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string g_tmp;
std::string g_assets = MOONFOLD_BENCH_ASSETS;
int g_levelNumber = 0;

struct Stats {
    double median, p99, p999, max;
    long over1ms;
};

Stats summarize(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[std::min(us.size() - 1, size_t(q * double(us.size())))]; };
    const long over = long(us.end() - std::upper_bound(us.begin(), us.end(), 1000.0));
    return {at(0.5), at(0.99), at(0.999), us.back(), over};
}

template <class F>
std::vector<double> timeCalls(int calls, F&& call) {
    std::vector<double> us;
    us.reserve(size_t(calls));
    for (int i = 0; i < calls; ++i) {
        const auto t0 = Clock::now();
        call(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return us;
}

// The same write as the store's, on a connection with the given pragmas.
std::vector<double> rawSqlite(const std::string& path, const char* pragmas, int calls) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT)", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO data(key, value) VALUES (?1, ?2)", -1, &stmt,
                       nullptr);
    auto us = timeCalls(calls, [&](int i) {
        const std::string v = std::to_string(-i);
        sqlite3_bind_text(stmt, 1, "scrollx", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, v.c_str(), int(v.size()), SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            std::fprintf(stderr, "write failed: %s\n", sqlite3_errmsg(db));
        }
        sqlite3_reset(stmt);
    });
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return us;
}

void storeLatency(int calls) {
    std::printf("SetScrollX, %d calls, latency per call in microseconds (%s)\n", calls,
                g_tmp.c_str());
    std::printf("%-36s %9s %9s %9s %9s %8s\n", "settings", "median", "p99", "p99.9", "max",
                ">1 ms");
    auto row = [](const char* name, const Stats& s) {
        std::printf("%-36s %9.1f %9.1f %9.1f %9.1f %8ld\n", name, s.median, s.p99, s.p999, s.max,
                    s.over1ms);
    };
    Stats store;
    {
        UserData u(g_tmp + "/store.db");
        for (int i = 0; i < 200; ++i) {
            u.SetScrollX(i);  // warm up
        }
        store = summarize(timeCalls(calls, [&](int i) { u.SetScrollX(-i); }));
    }
    row("the store (WAL, synchronous=NORMAL)", store);
    const Stats walFull = summarize(rawSqlite(
        g_tmp + "/walfull.db", "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", calls));
    row("WAL, synchronous=FULL", walFull);
    const Stats defaults = summarize(rawSqlite(g_tmp + "/default.db", "", calls));
    row("SQLite defaults (DELETE, FULL)", defaults);
    std::printf("defaults / store: median x%.1f, p99.9 x%.1f\n", defaults.median / store.median,
                defaults.p999 / store.p999);
    std::printf("targets: median <= 50 us (%s), p99.9 <= 1000 us (%s)\n",
                store.median <= 50 ? "met" : "MISSED", store.p999 <= 1000 ? "met" : "MISSED");
    std::printf("figure store_median_us %.1f\nfigure store_p999_us %.1f\n\n", store.median,
                store.p999);
}

// A child process that writes `mib` MiB to `path` in 1 MiB pieces, syncing every 16, and exits.
pid_t startDiskWriter(const std::string& path, int mib) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> block(1 << 20, 'x');
    for (int i = 0; fd >= 0 && i < mib; ++i) {
        if (write(fd, block.data(), block.size()) != ssize_t(block.size())) {
            break;
        }
        if (i % 16 == 15) {
            fsync(fd);
        }
    }
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    _exit(0);
}

// SetScrollX once a millisecond while another process writes 100 MB beside the store.
double storeLatencyUnderDiskLoad() {
    UserData u(g_tmp + "/loaded.db");
    for (int i = 0; i < 200; ++i) {
        u.SetScrollX(i);
    }
    const std::string ballast = g_tmp + "/ballast.bin";
    const pid_t writer = startDiskWriter(ballast, 100);
    std::vector<double> us;
    int status = 0;
    const auto t0 = Clock::now();
    for (int i = 0; waitpid(writer, &status, WNOHANG) == 0; ++i) {
        const auto c0 = Clock::now();
        u.SetScrollX(-i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - c0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    u.storage().waitForCheckpoint();
    std::remove(ballast.c_str());
    if (us.empty()) {
        us.push_back(0);
    }
    const Stats s = summarize(us);
    std::printf("while another process writes 100 MB to the same disk (%.1f s, %zu calls):\n",
                seconds, us.size());
    std::printf("%-36s %9.1f %9.1f %9.1f %9.1f %8ld\n", "the store (WAL, synchronous=NORMAL)",
                s.median, s.p99, s.p999, s.max, s.over1ms);
    std::printf("target: p99.9 <= 1000 us (%s)\n", s.p999 <= 1000 ? "met" : "MISSED");
    std::printf("figure store_loaded_p999_us %.1f\n\n", s.p999);
    return s.p999;
}

// The level file with the most bytes in the pack, or a generated 60-card level.
void chooseLevel() {
    const fs::path dir = fs::path(g_assets) / "level";
    std::error_code ec;
    uintmax_t largest = 0;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        int n = 0;
        if (std::sscanf(name.c_str(), "level_a_%d.json", &n) == 1 && e.file_size() > largest) {
            largest = e.file_size();
            g_levelNumber = n;
        }
    }
    if (g_levelNumber > 0) {
        mf::FileUtils::getInstance()->addSearchPath(g_assets);
        std::printf("level file: %s (%ju bytes, the largest of the pack)\n",
                    CLevel::fileName(g_levelNumber).c_str(), largest);
        CLevel probe(g_levelNumber);
        std::printf("  %zu table cards, %zu deck cards\n", probe.floatList.size(),
                    probe.deckList.size());
        return;
    }
    fs::create_directories(g_tmp + "/level");
    std::string json = R"({"cards":[)";
    const int props[] = {0, 22, 31, 32, 33, 41, 42, 43};
    for (int i = 0; i < 60; ++i) {
        json += "{\"x\":" + std::to_string(120 + (i % 10) * 80) +
                ",\"y\":" + std::to_string(150 + (i / 10) * 60 + (i % 3) * 9) +
                ",\"r\":" + std::to_string((i % 7) * 5 - 15) +
                ",\"id\":" + std::to_string(i % 17 == 0 ? 106 : i % 52 + 1) +
                ",\"prop\":" + std::to_string(props[i % 8]) + "}" + (i < 59 ? "," : "");
    }
    json += R"(],"deck":[)";
    for (int j = 0; j < 30; ++j) {
        json += std::to_string((j * 7) % 52 + 1) + (j < 29 ? "," : "");
    }
    json += "]}";
    g_levelNumber = 1;
    std::ofstream(g_tmp + "/level/level_a_1.json") << json;
    mf::FileUtils::getInstance()->addSearchPath(g_tmp, true);
    std::printf("level file: a generated 60-card level with 30 deck cards (%zu bytes)\n",
                json.size());
}

void BM_ParseAndDealLevel(benchmark::State& state) {
    size_t cards = 0;
    for (auto _ : state) {
        CLevel level(g_levelNumber);
        // Each card lies on every earlier card it overlaps; uncovered cards face up.
        std::vector<CardInfo>& table = level.floatList;
        for (size_t i = 0; i < table.size(); ++i) {
            const mf::Vec2 a(float(table[i].x), float(table[i].y));
            for (size_t j = 0; j < i; ++j) {
                const mf::Vec2 b(float(table[j].x), float(table[j].y));
                if (XpMath::RectCollision(a, b, table[i].rotation, table[j].rotation, kCardWidth,
                                          kCardHeight, kCardReach)) {
                    table[j].coveredBy.insert(table[i].id);
                    ++table[i].belowCount;
                }
            }
        }
        for (CardInfo& c : table) {
            c.faceUp = c.coveredBy.empty();
        }
        cards = table.size() + level.deckList.size();
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["cards"] = double(cards);
}
BENCHMARK(BM_ParseAndDealLevel)->Unit(benchmark::kMicrosecond);

// One coin of the result screen's count-up with statistics for all 900 levels: the gold and
// the whole statistics text (about 80 kB) written at once. Target: well under a frame.
void BM_CoinWithFullStatistics(benchmark::State& state) {
    UserData u(g_tmp + "/stats.db");
    for (int level = 0; level < Statistics::kLevels; ++level) {
        u.RecordGameStart(level);
    }
    for (auto _ : state) {
        u.AddGold(1);
    }
    state.counters["stats_bytes"] = double(u.GetStats().text().size());
}
BENCHMARK(BM_CoinWithFullStatistics)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    int calls = 20000;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--store_calls=", 14) == 0) {
            calls = std::max(100, std::atoi(argv[i] + 14));
        } else if (std::strncmp(argv[i], "--assets=", 9) == 0) {
            g_assets = argv[i] + 9;
        } else {
            rest.push_back(argv[i]);
        }
    }
    char tmpl[] = "/tmp/mf-store-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        return 1;
    }
    g_tmp = tmpl;
    mf::setLogToStderr(false);  // the level loader logs every load
    storeLatency(calls);
    storeLatencyUnderDiskLoad();
    chooseLevel();
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(g_tmp);
    return 0;
}
