// Opens and closes dialogs many times on an offscreen SDL surface (the null renderer when SDL
// cannot start): the settings panel through taps on its button (the panel, its layout, the
// switches fanning out, an outside tap closing it) and a modal layer holding a dialog loaded
// from a layout. Every frame from the opening tap to the frame after the close is timed on the
// wall clock. The first open of each dialog loads its pictures and layout from disk and is
// reported alone (cold_max_ms); the other counters cover every later open and close: the
// slowest frame, the 99th percentile and the median, next to the median of a frame with no
// dialog at all. The five-more-cards dialog is opened from a real play screen, dropped in, and
// declined, which opens the result screen (a new play screen each round, as a play screen shows
// its result once); the counters of that case single out the opening frame, the declining tap's
// frame (which builds the result screen) and the result screen's frames after it. Next to each
// wall-clock figure stands the main thread's own CPU time (cpu_*), which other work on a busy
// machine does not inflate.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/headless/NullRenderer.h"
#include "engine/backend/sdl/SdlRenderView.h"
#include "engine/backend/sdl/SdlRuntime.h"
#include "engine/base/Clock.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "model/GameCfg.h"
#include "play/GameLayer.h"
#include "play/GameResultLayer.h"
#include "play/MoreCard.h"
#include "progress/UserData.h"
#include "ui/DialogPreload.h"
#include "ui/ModelLayer.h"
#include "ui/MusicManager.h"
#include "ui/Settings.h"

namespace {

using namespace mf;

constexpr float kFrame = 1.0f / 60.0f;

double nowMs() {
    return mf::clock::monotonic() * 1e3;
}

// The main thread's own work, without the time it waits for the driver.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

struct Samples {
    std::vector<double> ms;
    std::vector<double> cpu;
    void add(std::pair<double, double> wallAndCpu) {
        ms.push_back(wallAndCpu.first);
        cpu.push_back(wallAndCpu.second);
    }
    double at(double q) {
        if (ms.empty()) {
            return 0;
        }
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))];
    }
    double max() { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double cpuMax() { return cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end()); }
    // The frames over the 2 ms a dialog may cost, on the main thread's CPU time.
    double cpuOver2ms() const {
        return double(std::count_if(cpu.begin(), cpu.end(), [](double c) { return c > 2; }));
    }
    double cpuAt(double q) {
        if (cpu.empty()) {
            return 0;
        }
        std::sort(cpu.begin(), cpu.end());
        return cpu[std::min(cpu.size() - 1, size_t(q * double(cpu.size())))];
    }
};

// The director on an offscreen surface with the asset pack, and a screen with a background
// picture and a settings button in its corner, as the play screen has.
struct Stage {
    RefPtr<Scene> scene;
    Sprite* background = nullptr;
    SettingBtn* button = nullptr;
    SdlRenderView* sdlView = nullptr;
    bool sdl = false;

    static Stage& get() {
        static Stage s;
        return s;
    }
    Stage() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        char tmpl[] = "/tmp/mf-dialog-bench-XXXXXX";
        FileUtils::getInstance()->setWritablePath(mkdtemp(tmpl));
        FileUtils::getInstance()->setSearchPaths({MOONFOLD_BENCH_ASSETS});
        Director* d = Director::getInstance();
        // MOONFOLD_BENCH_NULL=1 measures the game's own work alone, with nothing drawn.
        const char* nullOnly = getenv("MOONFOLD_BENCH_NULL");
        if ((nullOnly == nullptr || std::string(nullOnly) != "1") && sdl::start(false, false)) {
            sdlView =
                SdlRenderView::create("bench", SdlViewConfig{1136, 640, true, false, "opengl"});
        }
        sdl = sdlView != nullptr;
        const char* frames = getenv("MOONFOLD_BENCH_FRAMES");
        printFrames = frames != nullptr && std::string(frames) == "1";
        d->setRenderView(sdl ? static_cast<RenderView*>(sdlView)
                             : new NullRenderView("bench", Size(1136, 640)));
        d->getRenderView()->setDesignResolutionSize(1136, 640, ResolutionPolicy::ExactFit);
        // The loading screen makes the store and the sound manager (which decodes every sound).
        Singleton<UserData>::getInstance();
        Singleton<MusicManager>::getInstance();
        // MOONFOLD_BENCH_PRELOAD=1 loads the dialogs' pictures first, as the loading screen can.
        const char* preload = getenv("MOONFOLD_BENCH_PRELOAD");
        if (preload != nullptr && std::string(preload) == "1") {
            preloadDialogPictures();
        }
        scene = Scene::create();
        background = Sprite::create("game/bk.png");
        background->setAnchorPoint(Vec2(0, 0));
        background->setScale(1136.0f / 1024.0f);
        scene->addChild(background);
        button = SettingBtn::create();
        button->setPosition(50, 50);
        scene->addChild(button, 380);
        d->runWithScene(scene.get());
        d->mainLoop(kFrame);
    }
    // One frame, timed together with the input that starts it. With MOONFOLD_BENCH_FRAMES=1
    // every frame over 2 ms of CPU is printed with the step of the flow it belongs to, and
    // the CPU of the input and of the director's frame (the rest is the present).
    template <class Input>
    std::pair<double, double> frame(Input&& input) {
        const double t0 = nowMs();
        const double c0 = cpuMs();
        input();
        const double c1 = cpuMs();
        Director::getInstance()->mainLoop(kFrame);
        const double c2 = cpuMs();
        if (sdlView != nullptr) {
            sdlView->present();
        }
        const std::pair<double, double> spent{nowMs() - t0, cpuMs() - c0};
        if (printFrames && spent.second > 2) {
            std::fprintf(stderr, "frame: %s +%d: %.2f ms CPU (input %.2f, frame %.2f)\n", step,
                         stepFrame, spent.second, c1 - c0, c2 - c1);
        }
        ++stepFrame;
        return spent;
    }
    // Names the frames that follow, for the print-out.
    void at(const char* name) {
        step = name;
        stepFrame = 0;
    }
    const char* step = "";
    int stepFrame = 0;
    bool printFrames = false;
    std::pair<double, double> frame() {
        return frame([] {});
    }
    static void tap(const Vec2& p) {
        EventDispatcher* e = Director::getInstance()->getEventDispatcher();
        e->touchBegan(1, p);
        e->touchEnded(1, p);
    }
};

void report(benchmark::State& state, Samples& cold, Samples& frames, Samples& idle, bool sdl) {
    state.counters["cold_max_ms"] = cold.max();
    state.counters["max_ms"] = frames.max();
    state.counters["p99_ms"] = frames.at(0.99);
    state.counters["median_ms"] = frames.at(0.5);
    state.counters["idle_median_ms"] = idle.at(0.5);
    state.counters["cpu_cold_max_ms"] = cold.cpuMax();
    state.counters["cpu_max_ms"] = frames.cpuMax();
    state.counters["cpu_p99_ms"] = frames.cpuAt(0.99);
    state.counters["cpu_frames_over_2ms"] = frames.cpuOver2ms();
    state.counters["sdl"] = sdl ? 1 : 0;
}

// Tap the settings button, let the switches fan out (0.2 s), tap outside.
void BM_SettingsPanelOpenClose(benchmark::State& state) {
    Stage& s = Stage::get();
    Samples cold, warm, idle;
    for (auto _ : state) {
        Samples& frames = cold.ms.empty() ? cold : warm;
        s.at("settings idle");
        idle.add(s.frame());
        s.at("settings open");
        frames.add(s.frame([] { Stage::tap(Vec2(50, 50)); }));
        for (int i = 0; i < 14; ++i) {
            frames.add(s.frame());
        }
        s.at("settings close");
        frames.add(s.frame([] { Stage::tap(Vec2(900, 500)); }));
        frames.add(s.frame());
    }
    report(state, cold, warm, idle, s.sdl);
}
BENCHMARK(BM_SettingsPanelOpenClose)->Unit(benchmark::kMillisecond)->Iterations(300);

const char* const kDialogs[] = {"game/more_card.csb", "map/prepare.csb", "login/exit.csb",
                                "game/game_result.csb"};

// A modal layer with a dialog from a layout, dropped into the scene and taken out again.
void BM_ModalDialogFromLayout(benchmark::State& state) {
    Stage& s = Stage::get();
    const std::string file = kDialogs[state.range(0)];
    state.SetLabel(file);
    Samples cold, warm, idle;
    for (auto _ : state) {
        Samples& frames = cold.ms.empty() ? cold : warm;
        s.at("layout idle");
        idle.add(s.frame());
        s.at(file.c_str());
        ModelLayer* layer = nullptr;
        frames.add(s.frame([&] {
            layer = ModelLayer::create();
            Node* dialog = LayoutLoader::createNode(file);
            dialog->setAnchorPoint(Vec2(0.5f, 0.5f));
            layer->addModelNode(dialog, Vec2(568, 320));
            s.scene->addChild(layer, 10);
        }));
        for (int i = 0; i < 4; ++i) {
            frames.add(s.frame());
        }
        s.at("layout close");
        frames.add(s.frame([&] { layer->removeFromParent(); }));
    }
    report(state, cold, warm, idle, s.sdl);
}
BENCHMARK(BM_ModalDialogFromLayout)
    ->Unit(benchmark::kMillisecond)
    ->DenseRange(0, 3)
    ->Iterations(300);

// The first node of type T in the tree under `node` (depth first), or nullptr.
template <class T>
T* findFirst(Node* node) {
    if (auto* t = dynamic_cast<T*>(node)) {
        return t;
    }
    for (Node* child : node->getChildren()) {
        if (T* t = findFirst<T>(child)) {
            return t;
        }
    }
    return nullptr;
}

// A play screen of the first level, added to the scene and dealt; nullptr when it cannot be made.
RefPtr<GameLayer> dealtPlayScreen(Stage& s) {
    RefPtr<GameLayer> game(GameLayer::create(0));
    if (!game) {
        return game;
    }
    s.scene->addChild(game.get());
    // The play screen has a background of its own: the stage's, which it covers, is not drawn
    // under it, as no screen of the game draws that picture twice.
    s.background->setVisible(false);
    s.at("deal");
    for (int i = 0; i < 200; ++i) {
        s.frame();  // the deal
    }
    return game;
}

// The play screen of the first level: the five-more-cards dialog opened as the end button
// opens it, dropped in (1.2 s), declined with its cancel button; the result screen it opens
// shown for a while (1.2 s) and removed. The opening frame builds the dialog from its layout.
// A play screen shows its result screen once, so every round deals a new one (not timed).
void BM_MoreCardOpenClose(benchmark::State& state) {
    Stage& s = Stage::get();
    GameCfg::getInstance()->initSwordPos();
    Samples cold, warm, open, decline, result, idle;
    RefPtr<GameLayer> game;
    for (auto _ : state) {
        state.PauseTiming();
        if (game) {
            game->removeFromParent();
        }
        game = dealtPlayScreen(s);
        state.ResumeTiming();
        if (!game) {
            state.SkipWithError("no play screen");
            break;
        }
        const bool first = cold.ms.empty();
        Samples& frames = first ? cold : warm;
        s.at("play idle");
        idle.add(s.frame());
        s.at(first ? "more card first open" : "more card open");
        const auto opened = s.frame([&] { game->openMoreCard(); });
        frames.add(opened);
        if (!first) {
            open.add(opened);
        }
        for (int i = 0; i < 75; ++i) {
            frames.add(s.frame());
        }
        MoreCard* dialog = findFirst<MoreCard>(s.scene.get());
        ui::Button* cancel = dialog != nullptr ? dialog->getCancelButton() : nullptr;
        if (cancel == nullptr) {
            state.SkipWithError("the five-more-cards dialog did not open");
            break;
        }
        const Vec2 at = cancel->getParent()->convertToWorldSpace(cancel->getPosition());
        s.at("more card decline");
        const auto declined = s.frame([at] { Stage::tap(at); });
        frames.add(declined);
        if (!first) {
            decline.add(declined);
        }
        for (int i = 0; i < 72; ++i) {
            const auto f = s.frame();
            frames.add(f);
            if (!first) {
                result.add(f);
            }
        }
        GameResultLayer* shown = findFirst<GameResultLayer>(game.get());
        if (shown == nullptr) {
            state.SkipWithError("declining did not open the result screen");
            break;
        }
        s.at("result close");
        frames.add(s.frame([shown] { shown->removeFromParent(); }));
        frames.add(s.frame());
    }
    report(state, cold, warm, idle, s.sdl);
    state.counters["cpu_open_max_ms"] = open.cpuMax();
    state.counters["cpu_open_median_ms"] = open.cpuAt(0.5);
    state.counters["open_max_ms"] = open.max();
    state.counters["cpu_result_max_ms"] = result.cpuMax();
    state.counters["cpu_decline_max_ms"] = decline.cpuMax();
    if (game) {
        game->removeFromParent();
    }
    s.background->setVisible(true);
    s.frame();
}
BENCHMARK(BM_MoreCardOpenClose)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
