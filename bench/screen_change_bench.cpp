// The frames of each change of screen, drawn offscreen through the SDL renderer the game picks
// on a machine without a GPU (SDL_RENDER_DRIVER picks another): welcome -> map, map -> level,
// level -> map, a level's result -> the next level, map -> the daily deal. Each change is timed
// from the frame that asks for it (the new screen's building starts there, and goes on in steps
// over the frames after it) to ten frames after the new screen shows, paced at 60 frames a
// second as a window's are, for three rounds; the first round finds nothing decoded. Reported
// per change: the worst frame's main-thread CPU on the first round (cold_cpu_max_ms) and on the
// others (cpu_max_ms), the worst of the frame that asks for the new screen (ask), of the frames
// the old one is kept while the new one is built and its pictures made (holding) and of the new
// one's first frames (shown), the frames the old screen was kept for the new one, and the
// pictures decoded on the main thread. The /here
// case decodes every picture on the main thread when it is asked for, for comparison.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "daily/DailyDate.h"
#include "engine/backend/sdl/SdlInstall.h"
#include "engine/backend/sdl/SdlRenderView.h"
#include "engine/backend/sdl/SdlRuntime.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "model/GameCfg.h"
#include "progress/UserData.h"
#include "ui/MusicManager.h"
#include "ui/SceneFlow.h"

namespace {

using namespace mf;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRounds = 3;

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

SdlRenderView* g_view = nullptr;

bool startStage() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!sdl::start(false, false)) {
        return false;
    }
    installSdlTextRasterizer();
    SdlViewConfig config;
    config.hidden = true;
    config.vsync = false;
    const char* driver = getenv("SDL_RENDER_DRIVER");
    config.driver = driver != nullptr && *driver != '\0' ? driver : "software";
    g_view = SdlRenderView::create("bench", config);
    if (g_view == nullptr) {
        return false;
    }
    g_view->setDesignResolutionSize(1136, 640, ResolutionPolicy::ExactFit);
    Director::getInstance()->setRenderView(g_view);
    const std::string dir =
        (std::filesystem::temp_directory_path() / "moonfold_screen_change_bench").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    FileUtils::getInstance()->setSearchPaths({MOONFOLD_BENCH_ASSETS});
    FileUtils::getInstance()->setWritablePath(dir);
    GameCfg::getInstance()->initSwordPos();
    clock::pin(1700000000);
    random::seed(7);
    Singleton<UserData>::getInstance();
    Singleton<MusicManager>::getInstance();
    installSceneFlow();
    return true;
}

// One frame at the pace of a window's, with `input` (the change asked for) timed in it: its
// main-thread CPU in ms.
double frame(bool decodeHere, const std::function<void()>& input = {}) {
    const auto due = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
    Director* d = Director::getInstance();
    const double c0 = cpuMs();
    if (input) {
        input();
    }
    d->mainLoop(kFrame);
    g_view->present();
    const double used = cpuMs() - c0;
    if (decodeHere) {
        d->getTextureCache()->setDeferring(false);
    }
    std::this_thread::sleep_until(due);
    return used;
}

struct Change {
    const char* name;
    std::function<Scene*()> make;
};

const Change kChanges[] = {
    {"welcome_to_map", [] { return SceneFlow::map(); }},
    {"map_to_level", [] { return SceneFlow::level(0); }},
    {"level_to_map", [] { return SceneFlow::map(); }},
    {"map_to_daily",
     [] {
         return SceneFlow::dailyDeal(daily::Date{2026, 12, 25});
     }},
    {"result_to_next_level", [] { return SceneFlow::level(1); }},
    {"level_to_welcome", [] { return SceneFlow::welcome(); }},
};

void BM_ScreenChange(benchmark::State& state) {
    static const bool ready = startStage();
    if (!ready) {
        state.SkipWithError("no offscreen video");
        return;
    }
    const bool decodeHere = state.range(0) == 1;
    state.SetLabel(decodeHere ? "here" : "background");
    Director* d = Director::getInstance();
    TextureCache* cache = d->getTextureCache();
    // Every picture freed: the first round finds nothing decoded.
    d->reset();
    cache->removeAllTextures();
    d->runWithScene(SceneFlow::welcome());
    for (int i = 0; i < 120; ++i) {
        frame(decodeHere);
    }
    std::vector<double> cold(std::size(kChanges)), warm(std::size(kChanges));
    // The worst of each part of a change over every round: the frame that builds the new
    // screen, the frames the old one is kept, and the new one's first frames.
    std::vector<double> ask(std::size(kChanges)), holding(std::size(kChanges)),
        shown(std::size(kChanges));
    std::vector<unsigned> held(std::size(kChanges));
    std::vector<size_t> decodes(std::size(kChanges));
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (size_t c = 0; c < std::size(kChanges); ++c) {
                const unsigned heldBefore = d->getHeldFrames();
                const size_t decodesBefore = cache->mainThreadDecodes();
                Scene* before = d->getRunningScene();
                const double asked =
                    frame(decodeHere, [&] { d->replaceScene(kChanges[c].make()); });
                double worst = asked;
                ask[c] = std::max(ask[c], asked);
                for (int n = 0; n < 1000 && d->getRunningScene() == before; ++n) {
                    const double f = frame(decodeHere);
                    if (d->getRunningScene() == before) {
                        holding[c] = std::max(holding[c], f);
                    } else {
                        shown[c] = std::max(shown[c], f);
                    }
                    worst = std::max(worst, f);
                }
                for (int n = 0; n < 10; ++n) {
                    const double f = frame(decodeHere);
                    shown[c] = std::max(shown[c], f);
                    worst = std::max(worst, f);
                }
                double& slot = round == 0 ? cold[c] : warm[c];
                slot = std::max(slot, worst);
                held[c] = std::max(held[c], d->getHeldFrames() - heldBefore);
                decodes[c] += cache->mainThreadDecodes() - decodesBefore;
            }
        }
    }
    double coldMax = 0, warmMax = 0, decodesAll = 0;
    for (size_t c = 0; c < std::size(kChanges); ++c) {
        const std::string name = kChanges[c].name;
        state.counters[name + "_cold_cpu_max_ms"] = cold[c];
        state.counters[name + "_cpu_max_ms"] = warm[c];
        state.counters[name + "_held_frames"] = double(held[c]);
        state.counters[name + "_ask_cpu_max_ms"] = ask[c];
        state.counters[name + "_holding_cpu_max_ms"] = holding[c];
        state.counters[name + "_shown_cpu_max_ms"] = shown[c];
        state.counters[name + "_main_decodes"] = double(decodes[c]);
        decodesAll += double(decodes[c]);
        coldMax = std::max(coldMax, cold[c]);
        warmMax = std::max(warmMax, warm[c]);
    }
    state.counters["cold_cpu_max_ms"] = coldMax;
    state.counters["cpu_max_ms"] = warmMax;
    state.counters["main_decodes_all"] = decodesAll;
}
BENCHMARK(BM_ScreenChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
