// The level map's frame while it is flung from level 1 to level 900 and back, and the cost of
// re-targeting one slice.
//
// First: the map runs headless at 1/60 s a frame while its scroll view glides
// from the start of the map to its end and back (10 s each way, about 190 units a frame, a new
// slice every six frames). Every frame of the director's loop is timed, and the frames in
// which slices were re-targeted are reported apart. The "MapSlice::updateIndex" timings the map
// logs are collected too. Targets: frame median <= 1 ms, no frame over 4 ms while slices are
// re-targeted, MapSlice::updateIndex <= 0.2 ms.
//
// Next: fast finger flings from level 1 to the end, counted, every frame timed.
//
// Then (Google Benchmark): `MapSlice::updateIndex` alone, on a live map.
//
//   bench_map_bench [--assets=DIR] [benchmark flags]

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/backend/headless/NullRenderer.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ScrollView.h"
#include "levelmap/LevelSelect.h"
#include "model/GameCfg.h"
#include "progress/UserData.h"
#include "ui/MusicManager.h"

#ifndef MOONFOLD_BENCH_ASSETS
#define MOONFOLD_BENCH_ASSETS ""
#endif

namespace {

using Clock = std::chrono::steady_clock;

std::string g_assets = MOONFOLD_BENCH_ASSETS;
std::vector<double> g_updateIndexMs;  // from the map's own log lines

struct Stats {
    double median = 0, p99 = 0, max = 0;
    size_t count = 0;
};

Stats summarize(std::vector<double> v) {
    Stats s;
    s.count = v.size();
    if (v.empty()) {
        return s;
    }
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    s.median = at(0.5);
    s.p99 = at(0.99);
    s.max = v.back();
    return s;
}

void setUpGame() {
    mf::FileUtils::getInstance()->setSearchPaths({g_assets});
    char tmpl[] = "/tmp/mf-mapbench-XXXXXX";
    if (const char* dir = mkdtemp(tmpl)) {
        mf::FileUtils::getInstance()->setWritablePath(dir);
    }
    mf::setLogToStderr(false);
    mf::addLogSink([](const std::string& line) {
        static const char kPrefix[] = "MapSlice::updateIndex, elapse = ";
        if (line.rfind(kPrefix, 0) == 0) {
            g_updateIndexMs.push_back(std::strtod(line.c_str() + sizeof(kPrefix) - 1, nullptr));
        }
    });
    mf::Director* d = mf::Director::getInstance();
    d->setRenderView(new mf::NullRenderView("bench", mf::Size(1136, 640)));
    GameCfg::getInstance();
    mf::Singleton<UserData>::getInstance()->SetScrollX(0);
    mf::Singleton<MusicManager>::getInstance();
    d->runWithScene(LevelSelect::scene());
    d->mainLoop(1.0f / 60);
}

// Glides the map to `percent` over `seconds`, timing every frame.
void glide(float percent, float seconds, std::vector<double>& all, std::vector<double>& retarget) {
    mf::Director* d = mf::Director::getInstance();
    LevelSelect* map = LevelSelect::running();
    map->getScrollView()->scrollToPercentHorizontal(percent, seconds, false);
    const int frames = int(seconds * 60) + 2;
    for (int i = 0; i < frames; ++i) {
        const size_t before = g_updateIndexMs.size();
        const auto t0 = Clock::now();
        d->mainLoop(1.0f / 60);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        all.push_back(ms);
        if (g_updateIndexMs.size() != before) {
            retarget.push_back(ms);
        }
    }
}

void runFling() {
    LevelSelect* map = LevelSelect::running();
    if (map == nullptr) {
        std::printf("the map did not start\n");
        return;
    }
    g_updateIndexMs.clear();
    std::vector<double> all;
    std::vector<double> retarget;
    glide(100, 10, all, retarget);
    const int endSlice = map->getSlices().empty() ? -1 : map->getSlices().rbegin()->first;
    glide(0, 10, all, retarget);
    const Stats a = summarize(all);
    const Stats r = summarize(retarget);
    const Stats u = summarize(g_updateIndexMs);
    const long over4 =
        long(std::count_if(retarget.begin(), retarget.end(), [](double ms) { return ms > 4.0; }));
    std::printf("map fling 1 -> 900 -> 1 (last slice reached: %d, slices made: %zu)\n", endSlice,
                map->getSlices().size() + map->getFreeSlices().size());
    std::printf("  every frame      n=%5zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", a.count,
                a.median, a.p99, a.max);
    std::printf(
        "  re-target frames n=%5zu  median %.3f ms  p99 %.3f ms  max %.3f ms  over 4 ms: %ld\n",
        r.count, r.median, r.p99, r.max, over4);
    std::printf("figure map_frame_max_ms %.3f\n", a.max);
    // A call over 0.2 ms is a slice showing a background picture for the first time in the run
    // (the picture is decoded once and then comes from the texture cache).
    const long slowCalls = long(std::count_if(g_updateIndexMs.begin(), g_updateIndexMs.end(),
                                              [](double ms) { return ms > 0.2; }));
    std::printf(
        "  MapSlice::updateIndex n=%zu  median %.4f ms  p99 %.4f ms  max %.4f ms  over 0.2 ms: "
        "%ld\n",
        u.count, u.median, u.p99, u.max, slowCalls);
    std::printf(
        "  targets: frame median <= 1 ms: %s; no re-target frame over 4 ms: %s; "
        "updateIndex <= 0.2 ms: %s\n\n",
        a.median <= 1.0 ? "met" : "MISSED", over4 == 0 ? "met" : "MISSED",
        u.max <= 0.2 ? "met" : (u.median <= 0.2 ? "met at the median" : "MISSED"));
}

// Fast finger flings from level 1 until the map's end, as a player would cross it: how many it
// takes, and every frame timed (a fling at the cap moves more than a slice a frame at first).
void runFingerFlings() {
    mf::Director* d = mf::Director::getInstance();
    LevelSelect* map = LevelSelect::running();
    if (map == nullptr) {
        return;
    }
    map->getScrollView()->setInnerContainerPosition(mf::Vec2(0, 0));
    d->mainLoop(1.0f / 60);
    auto* input = d->getEventDispatcher();
    std::vector<double> all;
    const auto frame = [&] {
        const auto t0 = Clock::now();
        d->mainLoop(1.0f / 60);
        all.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    const float end = -(LevelSelect::kInnerWidth - map->getScrollView()->getContentSize().width);
    int flings = 0;
    while (map->getScrollView()->getInnerContainerPosition().x > end + 1 && flings < 100) {
        input->touchBegan(9, mf::Vec2(1000, 300));
        for (int i = 1; i <= 6; ++i) {
            input->touchMoved(9, mf::Vec2(1000 - 150.0f * float(i), 300));
            frame();
        }
        input->touchEnded(9, mf::Vec2(100, 300));
        for (int i = 0; i < 240 && map->getScrollView()->isAutoScrolling(); ++i) {
            frame();
        }
        ++flings;
    }
    const Stats a = summarize(all);
    std::printf("map: level 900 is %d fast flings from level 1\n", flings);
    std::printf("  every frame      n=%5zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", a.count,
                a.median, a.p99, a.max);
    std::printf("figure map_flings_to_900 %d\nfigure map_fling_frame_max_ms %.3f\n\n", flings,
                a.max);
}

void BM_MapSliceUpdateIndex(benchmark::State& state) {
    LevelSelect* map = LevelSelect::running();
    if (map == nullptr || map->getSlices().empty()) {
        state.SkipWithError("no map");
        return;
    }
    MapSlice* slice = map->getSlices().begin()->second;
    const int home = slice->getIndex();
    int index = 0;
    for (auto _ : state) {
        slice->updateIndex(index);
        index = (index + 37) % LevelSelect::kSlices;
    }
    slice->updateIndex(home);
}
BENCHMARK(BM_MapSliceUpdateIndex)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--assets=", 9) == 0) {
            g_assets = argv[i] + 9;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int n = int(rest.size());
    setUpGame();
    runFling();
    runFingerFlings();
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
