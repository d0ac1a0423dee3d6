// Draws a full board offscreen: 60 cards (a quarter of them turning about the vertical axis),
// 300 additive particles and 10 labels, through the engine (scene graph, sprites, the batching
// SDL renderer) and through a bare SDL loop that submits the same quads with
// SDL_RenderGeometry directly. Reports the main thread's CPU time per frame (median and 99th
// percentile), the ratio of the two medians, the time from start to the first frame shown, and
// the run's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlRenderView.h"
#include "engine/backend/sdl/SdlRuntime.h"
#include "engine/base/Clock.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

namespace {

using namespace mf;

constexpr int kFrameW = 1136, kFrameH = 640;
constexpr int kCards = 60, kParticles = 300, kLabels = 10;  // every fourth card turns
// Size of one card in the sheet's pixels and on the board alike. The sheet holds 8 by 4 of them,
// 688 x 504 pixels.
constexpr float kCardW = 86, kCardH = 126;

// CPU time of the calling thread alone, in seconds: sleeping, waiting and work done on other
// threads do not count.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Four bytes a pixel, alpha last. With `round`, alpha falls evenly from the centre to 0 at the
// edge: in a 16 x 16 picture, pixel (8, 8) has dx = dy = 0.0625, so a is about 0.912 and alpha
// 232.
RefPtr<Texture> makeTexture(Renderer* r, int w, int h, uint32_t seed, bool round) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // The cast keeps the low 8 bits, so large seeds wrap: seed 10 starts at 370, stored as
            // 114.
            p[0] = uint8_t(seed * 37 + uint32_t(x) * 3);
            p[1] = uint8_t(seed * 91 + uint32_t(y) * 2);
            p[2] = uint8_t(200);
            float a = 1;
            if (round) {
                const float dx = (float(x) + 0.5f) / float(w) * 2 - 1;
                const float dy = (float(y) + 0.5f) / float(h) * 2 - 1;
                // Corners lie more than 1 from the centre; without the clamp a negative value
                // would be converted to an unsigned byte, which is undefined.
                a = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
            }
            p[3] = uint8_t(a * 255);
        }
    }
    return r->createTexture(w, h, px.data(), "bench");
}

// The window, renderer and pictures of both variants.
struct Stage {
    std::unique_ptr<SdlRenderView> view;
    // Set from `view` in startStage; null until then.
    SdlRenderer* renderer = nullptr;
    RefPtr<Texture> background, cards, dot;
    std::vector<RefPtr<Texture>> labels;
    double firstFrameMs = 0;

    // Built on the first call and shared from then on by startStage, the benchmarks and main.
    static Stage& get() {
        static Stage s;
        return s;
    }
};

// Rows of 12, five rows for 60 cards: card 13 is at (168, 200). Rows are 100 apart and cards 126
// high, so neighbouring rows overlap by 26.
Vec2 cardPosition(int i) {
    return {80.0f + float(i % 12) * 88.0f, 100.0f + float(i / 12) * 100.0f};
}
// An ellipse about the centre of the frame, 0.6 as high as wide, with radii from 40 to 236. It
// depends on nothing but the index and the frame, so both variants place particles alike.
Vec2 particlePosition(int i, unsigned frame) {
    const float a = float(i) * 0.37f + float(frame) * 0.02f;
    const float r = 40.0f + float(i % 50) * 4.0f;
    return {568.0f + r * std::cos(a), 320.0f + r * std::sin(a) * 0.6f};
}
// `i` counts the turning cards, not all cards. Three degrees a frame, kept in [0, 180): i = 2 at
// frame 60 gives 202, so 22.
float turnAngle(int i, unsigned frame) {
    return std::fmod(float(frame) * 3.0f + float(i) * 11.0f, 180.0f);
}

// The board as a scene graph.
struct Board {
    RefPtr<Scene> scene;
    // These and `particles` point at children of `scene`, which must stay alive while step uses
    // them.
    std::vector<Sprite*> turning;
    std::vector<Sprite*> particles;

    explicit Board(Stage& s) {
        scene = Scene::create();
        scene->setContentSize(Size(kFrameW, kFrameH));
        Sprite* bk = Sprite::createWithTexture(s.background.get());
        // Anchored at its lower left corner, the 64 x 64 picture scaled by 17.75 and 10 covers the
        // frame exactly.
        bk->setAnchorPoint(Vec2(0, 0));
        bk->setScale(kFrameW / 64.0f, kFrameH / 64.0f);
        scene->addChild(bk);
        for (int i = 0; i < kCards; ++i) {
            // Cards are frames of one sheet, as the game's are.
            Sprite* c = Sprite::createWithTexture(
                s.cards.get(),
                Rect(float(i % 8) * kCardW, float(i / 8 % 4) * kCardH, kCardW, kCardH));
            c->setPosition(cardPosition(i));
            if (i % 4 == 0) {
                turning.push_back(c);
            }
            // The z orders 0 to 3 (background, cards, labels, particles) give the same order as
            // the flushes in BareLoop::draw; change both together.
            scene->addChild(c, 1);
        }
        for (int i = 0; i < kLabels; ++i) {
            Sprite* l = Sprite::createWithTexture(s.labels[size_t(i)].get());
            l->setPosition(100.0f + float(i) * 100.0f, 600.0f);
            scene->addChild(l, 2);
        }
        for (int i = 0; i < kParticles; ++i) {
            Sprite* p = Sprite::createWithTexture(s.dot.get());
            p->setBlendMode(BlendMode::Additive);
            // Runs from 100 to 249, so it fits the byte.
            p->setOpacity(uint8_t(100 + i % 150));
            p->setColor(Color3B{255, 160, 60});
            scene->addChild(p, 3);
            particles.push_back(p);
        }
    }

    // Sets every pose outright from the frame number, so nothing accumulates and a given frame
    // looks the same in each run.
    void step(unsigned frame) {
        for (size_t i = 0; i < turning.size(); ++i) {
            turning[i]->setRotation3D(Vec3(0, turnAngle(int(i), frame), 0));
        }
        for (size_t i = 0; i < particles.size(); ++i) {
            particles[i]->setPosition(particlePosition(int(i), frame));
        }
    }

    void draw(SdlRenderer* r) {
        r->beginFrame(Color4B{0, 0, 0, 255});
        DrawState root;
        root.renderer = r;
        scene->visit(root);
        r->endFrame();
        r->present();
    }
};

// The same quads submitted straight to SDL: vertices in pixels, one call per picture run.
struct BareLoop {
    SDL_Renderer* sdl;
    Stage& s;
    // Quads gathered since the last flush; `idx` counts from the start of `v`, so the two are
    // filled and cleared together.
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;

    explicit BareLoop(Stage& stage) : sdl(stage.renderer->sdlRenderer()), s(stage) {
        // Room for 512 quads, more than the longest run (300 particles), so the vectors need not
        // grow while frames are timed.
        v.reserve(4 * 512);
        idx.reserve(6 * 512);
    }

    SDL_Texture* handle(const RefPtr<Texture>& t) {
        return static_cast<SdlTexture*>(t.get())->handle();
    }
    // Takes the centre and half sizes with y going up, and flips to SDL's y going down: cy = 100
    // with halfH = 63 gives top 477 and bottom 603. A negative halfW mirrors the picture.
    void quad(float cx, float cy, float halfW, float halfH, float u0, float v0, float u1, float v1,
              SDL_Color c) {
        const int base = int(v.size());
        const float top = float(kFrameH) - (cy + halfH), bottom = float(kFrameH) - (cy - halfH);
        v.push_back({{cx - halfW, bottom}, c, {u0, v1}});
        v.push_back({{cx + halfW, bottom}, c, {u1, v1}});
        v.push_back({{cx - halfW, top}, c, {u0, v0}});
        v.push_back({{cx + halfW, top}, c, {u1, v0}});
        // Two triangles sharing the edge between corners 1 and 2.
        for (int k : {0, 1, 2, 2, 1, 3}) {
            idx.push_back(base + k);
        }
    }
    // Draws all gathered quads with one texture, so call it before the texture changes. Clearing
    // keeps the capacity for the next run.
    void flush(SDL_Texture* t, SDL_BlendMode mode) {
        SDL_SetTextureBlendMode(t, mode);
        SDL_RenderGeometry(sdl, t, v.data(), int(v.size()), idx.data(), int(idx.size()));
        v.clear();
        idx.clear();
    }

    void draw(unsigned frame) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        const SDL_Color white{255, 255, 255, 255};
        quad(kFrameW / 2.0f, kFrameH / 2.0f, kFrameW / 2.0f, kFrameH / 2.0f, 0, 0, 1, 1, white);
        flush(handle(s.background), SDL_BLENDMODE_BLEND);
        // Counts turning cards as Board::turning does: card 8 is number 2 in both, so the angles
        // match.
        int turn = 0;
        for (int i = 0; i < kCards; ++i) {
            const Vec2 p = cardPosition(i);
            float half = kCardW / 2;
            if (i % 4 == 0) {
                // The turn is drawn as a narrowing without perspective: at 60 degrees the half
                // width drops from 43 to 21.5. Past 90 the cosine is negative and the card shows
                // mirrored.
                half *= std::cos(turnAngle(turn++, frame) * kDegToRad);
            }
            // The same cell as Board's Rect, as a fraction of the sheet: card 13 is column 5, row
            // 1, so (0.625, 0.25). Card 32 starts again at the first cell.
            const float u0 = float(i % 8) / 8.0f, v0 = float(i / 8 % 4) / 4.0f;
            quad(p.x, p.y, half, kCardH / 2, u0, v0, u0 + 1 / 8.0f, v0 + 1 / 4.0f, white);
        }
        flush(handle(s.cards), SDL_BLENDMODE_BLEND);
        for (int i = 0; i < kLabels; ++i) {
            quad(100.0f + float(i) * 100.0f, 600.0f, 60, 15, 0, 0, 1, 1, white);
            // Each label has its own texture, hence a flush apiece; a frame makes 13 in all.
            flush(handle(s.labels[size_t(i)]), SDL_BLENDMODE_BLEND);
        }
        for (int i = 0; i < kParticles; ++i) {
            const Vec2 p = particlePosition(i, frame);
            quad(p.x, p.y, 8, 8, 0, 0, 1, 1, SDL_Color{255, 160, 60, uint8_t(100 + i % 150)});
        }
        flush(handle(s.dot), SDL_BLENDMODE_ADD);
        SDL_RenderPresent(sdl);
        // As the engine's present does: without it a GL driver on a window whose present never
        // blocks queues frame after frame (over 600 MiB by the end of this loop).
        s.renderer->throttle();
    }
};

struct Samples {
    std::vector<double> ms;
    // Sorts in place, so the order of the frames is lost. An even count takes the upper middle:
    // index 600 of 1200.
    double median() {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[ms.size() / 2];
    }
    double p99() {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    }
};

// Filled by runFrames and read by BM_EngineOverBare and main; each stays 0 if its benchmark is
// filtered out.
double g_engineMedian = 0, g_bareMedian = 0;

// Both variants go through here with frames counted from 0, so they draw the same poses. The
// sample is taken before the vector can grow, which keeps that cost out of it.
template <class Draw>
void runFrames(benchmark::State& state, Draw&& draw, double& medianOut) {
    Samples samples;
    unsigned frame = 0;
    for (auto _ : state) {
        const double t0 = threadCpuSeconds();
        draw(frame++);
        samples.ms.push_back((threadCpuSeconds() - t0) * 1000.0);
    }
    medianOut = samples.median();
    state.counters["median_ms"] = medianOut;
    state.counters["p99_ms"] = samples.p99();
    state.SetLabel(Stage::get().renderer->driverName());
}

void BM_EngineBoard(benchmark::State& state) {
    Stage& s = Stage::get();
    // Built before the loop, so building the scene is not part of the frame times.
    Board board(s);
    runFrames(
        state,
        [&](unsigned frame) {
            board.step(frame);
            board.draw(s.renderer);
        },
        g_engineMedian);
    state.counters["draw_calls"] = s.renderer->stats().drawCalls;
    state.counters["triangles"] = s.renderer->stats().triangles;
}
BENCHMARK(BM_EngineBoard)->Unit(benchmark::kMillisecond)->Iterations(1200);

void BM_BareSdlBoard(benchmark::State& state) {
    BareLoop bare(Stage::get());
    runFrames(
        state, [&](unsigned frame) { bare.draw(frame); }, g_bareMedian);
}
BENCHMARK(BM_BareSdlBoard)->Unit(benchmark::kMillisecond)->Iterations(1200);

// Measures nothing itself: it divides the medians left by the two benchmarks above, so it must be
// registered after them. Without a bare median the ratio is 0.
void BM_EngineOverBare(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_engineMedian);
    }
    state.counters["ratio"] = g_bareMedian > 0 ? g_engineMedian / g_bareMedian : 0;
}
BENCHMARK(BM_EngineOverBare)->Iterations(1);

// SDL, the window, the renderer, the pictures and one drawn and shown frame.
bool startStage() {
    const double t0 = clock::monotonic();
    // The 0 keeps a driver already set in the environment. SDL reads the variable when video
    // starts, so this comes first.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!sdl::start(false, false)) {
        return false;
    }
    SdlViewConfig config;
    config.width = kFrameW;
    config.height = kFrameH;
    config.hidden = true;
    config.vsync = false;
    Stage& s = Stage::get();
    s.view.reset(SdlRenderView::create("bench", config));
    if (!s.view) {
        return false;
    }
    s.renderer = s.view->sdlRenderer();
    // The design size equals the window's, so one scene unit is one pixel, as BareLoop assumes.
    s.view->setDesignResolutionSize(kFrameW, kFrameH, ResolutionPolicy::ExactFit);
    s.background = makeTexture(s.renderer, 64, 64, 1, false);
    s.cards = makeTexture(s.renderer, int(kCardW) * 8, int(kCardH) * 4, 2, false);
    s.dot = makeTexture(s.renderer, 16, 16, 3, true);
    for (int i = 0; i < kLabels; ++i) {
        s.labels.push_back(makeTexture(s.renderer, 120, 30, uint32_t(10 + i), false));
    }
    // A throwaway board: its frame ends the first-frame time, which thus includes making the
    // textures.
    Board first(s);
    first.step(0);
    first.draw(s.renderer);
    s.firstFrameMs = (clock::monotonic() - t0) * 1000.0;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    clock::monotonic();  // the start of the measured time
    benchmark::Initialize(&argc, argv);
    if (!startStage()) {
        std::fprintf(stderr, "render_bench: no offscreen renderer: %s\n", SDL_GetError());
        return 1;
    }
    Stage& s = Stage::get();
    // Context is printed at the head of the report, so it has to be added before the benchmarks
    // run.
    benchmark::AddCustomContext("renderer", s.renderer->driverName());
    benchmark::AddCustomContext("first_frame_ms", std::to_string(s.firstFrameMs));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "renderer %s: engine median %.3f ms, bare SDL median %.3f ms, ratio %.3f, first "
        "frame %.1f ms\n",
        s.renderer->driverName().c_str(), g_engineMedian, g_bareMedian,
        g_bareMedian > 0 ? g_engineMedian / g_bareMedian : 0.0, s.firstFrameMs);
    // The peak resident memory of the whole run; with a GL driver this is mostly the driver's.
    rusage usage{};
    // Linux gives ru_maxrss in KiB, so dividing by 1024 yields MiB: 204800 prints as 200.0.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS %.1f MiB\nfigure render_peak_rss_mib %.1f\n",
                double(usage.ru_maxrss) / 1024.0, double(usage.ru_maxrss) / 1024.0);
    s.view.reset();
    return 0;
}
