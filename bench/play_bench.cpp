// The play screen on the largest level of the pack (the most table cards), drawn offscreen
// through the SDL renderer: the time to build the screen (textures already loaded), and the
// main thread's CPU time per frame (update and draw) during the deal and during play (taps on
// free matching cards, draws when none matches, for long enough that a lightning strike falls
// in it). Reports medians, 99th percentiles and the worst frame in ms.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "board/Rules.h"
#include "engine/backend/sdl/SdlInstall.h"
#include "engine/backend/sdl/SdlRenderView.h"
#include "engine/backend/sdl/SdlRuntime.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "model/GameCfg.h"
#include "play/GameLayer.h"
#include "view/CardNode.h"

namespace {

using namespace mf;

constexpr float kFrame = 1.0f / 60.0f;

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The level index with the most table cards.
int largestLevel() {
    int best = 0;
    size_t most = 0;
    for (int i = 0; i < 900; ++i) {
        const std::string text = FileUtils::getInstance()->getStringFromFile(
            "level/level_a_" + std::to_string(i + 1) + ".json");
        rapidjson::Document d;
        d.Parse(text.c_str(), text.size());
        if (d.HasParseError() || !d.IsObject() || !d.HasMember("cards") || !d["cards"].IsArray()) {
            continue;
        }
        if (d["cards"].Size() > most) {
            most = d["cards"].Size();
            best = i;
        }
    }
    return best;
}

bool g_ready = false;
int g_level = 0;
SdlRenderView* g_view = nullptr;

bool startStage() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!sdl::start(false, false)) {
        return false;
    }
    installSdlTextRasterizer();
    SdlViewConfig config;
    config.hidden = true;
    config.vsync = false;
    SdlRenderView* view = SdlRenderView::create("bench", config);
    if (view == nullptr) {
        return false;
    }
    view->setDesignResolutionSize(1136, 640, ResolutionPolicy::ExactFit);
    Director::getInstance()->setRenderView(view);
    g_view = view;
    const std::string dir =
        (std::filesystem::temp_directory_path() / "moonfold_play_bench").string();
    std::filesystem::create_directories(dir);
    FileUtils::getInstance()->setSearchPaths({MOONFOLD_BENCH_ASSETS});
    FileUtils::getInstance()->setWritablePath(dir);
    GameCfg::getInstance()->initSwordPos();
    g_level = largestLevel();
    clock::pin(1700000000);
    random::seed(7);
    return true;
}

struct Stats {
    double median = 0, p99 = 0, max = 0;
};
Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) {
        return s;
    }
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2] * 1000;
    s.p99 = v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))] * 1000;
    s.max = v.back() * 1000;
    return s;
}

// A new scene with the play screen of the largest level, running.
GameLayer* openLevel() {
    Scene* scene = Scene::create();
    GameLayer* layer = GameLayer::create(g_level);
    scene->addChild(layer);
    Director* d = Director::getInstance();
    if (d->getRunningScene() == nullptr) {
        d->runWithScene(scene);
    } else {
        d->replaceScene(scene);
    }
    return layer;
}

double frame() {
    const double t0 = threadCpuSeconds();
    Director::getInstance()->mainLoop(kFrame);
    g_view->present();  // the renderer's queued drawing is done here
    return threadCpuSeconds() - t0;
}

void BM_BuildPlayScreen(benchmark::State& state) {
    if (!g_ready) {
        state.SkipWithError("no offscreen video");
        return;
    }
    openLevel();  // the first load of every texture
    Director::getInstance()->mainLoop(kFrame);
    std::vector<double> times;
    for (auto _ : state) {
        const double t0 = threadCpuSeconds();
        GameLayer* layer = GameLayer::create(g_level);
        times.push_back(threadCpuSeconds() - t0);
        benchmark::DoNotOptimize(layer);
        state.PauseTiming();
        AutoreleasePool::current().clear();
        state.ResumeTiming();
    }
    const Stats s = stats(times);
    state.counters["median_ms"] = s.median;
    state.counters["p99_ms"] = s.p99;
    state.counters["max_ms"] = s.max;
}

void BM_FrameDuringDeal(benchmark::State& state) {
    if (!g_ready) {
        state.SkipWithError("no offscreen video");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        openLevel();
        frame();  // the scene change
        for (int i = 0; i < 70; ++i) {
            times.push_back(frame());
        }
    }
    const Stats s = stats(times);
    state.counters["median_ms"] = s.median;
    state.counters["p99_ms"] = s.p99;
    state.counters["max_ms"] = s.max;
}

// Plays the level: every half second a tap on the first free matching card, else a draw.
void BM_FrameDuringPlay(benchmark::State& state) {
    if (!g_ready) {
        state.SkipWithError("no offscreen video");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        GameLayer* game = openLevel();
        for (int i = 0; i < 80; ++i) {
            frame();
        }
        for (int move = 0; move < 40 && !game->floatCards.empty(); ++move) {
            CardNode* pick = nullptr;
            for (auto& [id, card] : game->floatCards) {
                if (game->getBoard().canPlay(game->refOf(card))) {
                    pick = card;
                    break;
                }
            }
            EventDispatcher* events = Director::getInstance()->getEventDispatcher();
            const Vec2 at = pick != nullptr ? pick->getPosition() : game->getDeckPos();
            events->touchBegan(0, at);
            times.push_back(frame());
            events->touchEnded(0, at);
            for (int i = 0; i < 30; ++i) {
                times.push_back(frame());
            }
        }
    }
    const Stats s = stats(times);
    state.counters["median_ms"] = s.median;
    state.counters["p99_ms"] = s.p99;
    state.counters["max_ms"] = s.max;
    state.counters["frames"] = double(times.size());
}

}  // namespace

BENCHMARK(BM_BuildPlayScreen)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_FrameDuringDeal)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FrameDuringPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_ready = startStage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_view != nullptr) {
        // How the frames reached the screen: drawn whole, drawn only where they changed (the
        // software renderer), or not drawn at all as repeats.
        const SdlRenderer* r = g_view->sdlRenderer();
        std::printf(
            "renderer %s: %llu frames drawn, %llu of them only where they changed, %llu "
            "repeats not drawn\n",
            r->driverName().c_str(), static_cast<unsigned long long>(r->submittedFrames()),
            static_cast<unsigned long long>(r->partialFrames()),
            static_cast<unsigned long long>(r->skippedFrames()));
    }
    return 0;
}
