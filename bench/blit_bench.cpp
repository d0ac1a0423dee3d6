// The cost of one tinted additive particle: a 48 x 48 picture of soft smoke (alpha falling to
// nothing at a disc's rim) added onto a frame of 1136 x 640, by SDL's blitter and by
// softblit::addTinted, whole or skipping each row's see-through ends as the software renderer
// does; and of the same picture blended over the frame untinted (as the map's clouds are), by
// SDL's blitter and by softblit::blendOver. Reports nanoseconds a pixel of the square.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/backend/sdl/SoftBlit.h"

namespace {

constexpr int kSide = 48;
constexpr int kFrameW = 1136;
constexpr int kFrameH = 640;

std::vector<uint32_t> smoke() {
    std::vector<uint32_t> px(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const double d = std::hypot(x - kSide / 2 + 0.5, y - kSide / 2 + 0.5) / (kSide / 2);
            const int alpha = d < 0.6 ? int(255 * (0.6 - d) / 0.6) : 0;
            px[size_t(y) * kSide + size_t(x)] = uint32_t(alpha) << 24 | 0x00f0c080u;
        }
    }
    return px;
}

// Where the square's next copy goes: across the frame, so that the caches see a real frame.
SDL_Point place(int i) {
    return SDL_Point{(i * 97) % (kFrameW - kSide), (i * 53) % (kFrameH - kSide)};
}

void perPixel(benchmark::State& state) {
    state.counters["ns_per_px"] =
        benchmark::Counter(double(state.iterations()) * kSide * kSide,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SdlBlit(benchmark::State& state) {
    const bool blend = state.range(0) != 0;
    std::vector<uint32_t> src = smoke();
    std::vector<uint32_t> frame(size_t(kFrameW) * kFrameH, 0x00102030u);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), kSide, kSide, 32, kSide * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* onto = SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), kFrameW, kFrameH, 32,
                                                           kFrameW * 4, SDL_PIXELFORMAT_RGB888);
    if (blend) {
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_BLEND);
    } else {
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_ADD);
        SDL_SetSurfaceColorMod(from, 255, 220, 160);
        SDL_SetSurfaceAlphaMod(from, 200);
    }
    int i = 0;
    for (auto _ : state) {
        const SDL_Point at = place(i++);
        SDL_Rect to{at.x, at.y, kSide, kSide};
        SDL_BlitSurface(from, nullptr, onto, &to);
    }
    benchmark::DoNotOptimize(frame.data());
    SDL_FreeSurface(from);
    SDL_FreeSurface(onto);
    perPixel(state);
}
BENCHMARK(BM_SdlBlit)->ArgName("blend")->Arg(0)->Arg(1);

void BM_SoftBlit(benchmark::State& state) {
    const bool trimmed = state.range(0) != 0;
    std::vector<uint32_t> src = smoke();
    std::vector<uint32_t> frame(size_t(kFrameW) * kFrameH, 0x00102030u);
    std::vector<std::pair<int, int>> spans(kSide, {0, kSide});
    for (int y = 0; trimmed && y < kSide; ++y) {
        const uint32_t* row = src.data() + size_t(y) * kSide;
        int begin = 0, end = kSide;
        while (begin < end && (row[begin] >> 24) == 0) {
            ++begin;
        }
        while (end > begin && (row[end - 1] >> 24) == 0) {
            --end;
        }
        spans[size_t(y)] = {begin, end};
    }
    const mf::softblit::Tint tint{{160, 220, 255, 200}};
    int i = 0;
    for (auto _ : state) {
        const SDL_Point at = place(i++);
        for (int y = 0; y < kSide; ++y) {
            const auto [begin, end] = spans[size_t(y)];
            mf::softblit::addTinted(
                frame.data() + size_t(at.y + y) * kFrameW + size_t(at.x + begin), kFrameW,
                src.data() + size_t(y) * kSide + size_t(begin), kSide, end - begin, 1, tint);
        }
    }
    benchmark::DoNotOptimize(frame.data());
    perPixel(state);
}
BENCHMARK(BM_SoftBlit)->ArgName("trimmed")->Arg(0)->Arg(1);

void BM_SoftBlend(benchmark::State& state) {
    std::vector<uint32_t> src = smoke();
    std::vector<uint32_t> frame(size_t(kFrameW) * kFrameH, 0x00102030u);
    int i = 0;
    for (auto _ : state) {
        const SDL_Point at = place(i++);
        mf::softblit::blendOver(frame.data() + size_t(at.y) * kFrameW + size_t(at.x), kFrameW,
                                src.data(), kSide, kSide, kSide);
    }
    benchmark::DoNotOptimize(frame.data());
    perPixel(state);
}
BENCHMARK(BM_SoftBlend);

}  // namespace

BENCHMARK_MAIN();
