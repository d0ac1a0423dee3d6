#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/backend/sdl/SoftBlit.h"

namespace mf {
namespace {

// Every source pixel of a row: colours and alphas at the ends of their range, around the
// middle and in between, a row whose length is not a multiple of four (the vector loop's
// tail).
std::vector<uint32_t> sourceRow() {
    const uint8_t levels[] = {0, 1, 2, 64, 127, 128, 129, 200, 254, 255};
    std::vector<uint32_t> row;
    for (uint8_t a : levels) {
        for (uint8_t c : levels) {
            const uint32_t r = c, g = uint8_t(255 - c), b = uint8_t(c * 7 + 3);
            row.push_back(uint32_t(a) << 24 | r << 16 | g << 8 | b);
        }
    }
    row.push_back(0xff102030u);  // 101 pixels
    return row;
}

// The destination under it: dark, middling and nearly white, so that sums saturate.
std::vector<uint32_t> destinationRow(size_t width, uint32_t topByte) {
    const uint32_t under[] = {0x000000u, 0x405060u, 0x808080u, 0xf0f8ffu, 0xffffffu, 0x01fe7fu};
    std::vector<uint32_t> row(width);
    for (size_t i = 0; i < width; ++i) {
        row[i] = topByte << 24 | under[i % (sizeof under / sizeof under[0])];
    }
    return row;
}

constexpr int kSide = 256;

// Three colour bytes from one: each channel sees every value, in three different orders.
uint32_t spread(uint32_t v) {
    return v << 16 | (255 - v) << 8 | ((v * 7 + 3) & 0xffu);
}

// kSide x kSide pixels: a row for each alpha, a column for each colour byte.
std::vector<uint32_t> everyAlphaAndColour() {
    std::vector<uint32_t> src(size_t(kSide) * kSide);
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c) {
            src[a * kSide + c] = a << 24 | spread(c);
        }
    }
    return src;
}

// The particle blitter gives SDL's own additive blend with a tint, to the level, on window
// surfaces with and without alpha, tinted and not, and keeps the destination's alpha.
TEST(SoftBlitTest, AddsTintedPixelsAsSdlsBlitterDoes) {
    struct Case {
        uint8_t r, g, b, a;
    };
    const Case tints[] = {{255, 255, 255, 255}, {255, 255, 255, 128}, {255, 200, 80, 255},
                          {90, 200, 255, 120},  {255, 255, 255, 1},   {0, 0, 0, 255},
                          {128, 129, 127, 254}};
    const Uint32 formats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888};
    std::vector<uint32_t> src = sourceRow();
    const int width = int(src.size());
    for (Uint32 format : formats) {
        for (const Case& t : tints) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " tint " +
                         std::to_string(t.r) + "," + std::to_string(t.g) + "," +
                         std::to_string(t.b) + "," + std::to_string(t.a));
            const uint32_t top = format == SDL_PIXELFORMAT_ARGB8888 ? 0x7fu : 0u;
            std::vector<uint32_t> bySdl = destinationRow(src.size(), top);
            std::vector<uint32_t> ours = bySdl, scalar = bySdl;
            SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
                src.data(), width, 1, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* onto =
                SDL_CreateRGBSurfaceWithFormatFrom(bySdl.data(), width, 1, 32, width * 4, format);
            ASSERT_NE(from, nullptr);
            ASSERT_NE(onto, nullptr);
            SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_ADD);
            SDL_SetSurfaceColorMod(from, t.r, t.g, t.b);
            SDL_SetSurfaceAlphaMod(from, t.a);
            ASSERT_EQ(SDL_BlitSurface(from, nullptr, onto, nullptr), 0) << SDL_GetError();
            SDL_FreeSurface(from);
            SDL_FreeSurface(onto);
            const softblit::Tint tint{{t.b, t.g, t.r, t.a}};
            softblit::addTinted(ours.data(), src.size(), src.data(), src.size(), width, 1, tint);
            softblit::addTintedScalar(scalar.data(), src.size(), src.data(), src.size(), width, 1,
                                      tint);
            for (size_t i = 0; i < src.size(); ++i) {
                SCOPED_TRACE("pixel " + std::to_string(i));
                EXPECT_EQ(ours[i], scalar[i]);
                EXPECT_EQ(ours[i] >> 24, top) << "the destination's alpha changed";
                for (int shift = 0; shift < 24; shift += 8) {
                    const int want = int(bySdl[i] >> shift & 0xffu);
                    const int got = int(ours[i] >> shift & 0xffu);
                    EXPECT_LE(std::abs(want - got), 1) << "channel at bit " << shift;
                }
            }
        }
    }
}

// The alpha blend gives SDL's own, to the byte, for every source byte, alpha and destination
// byte: each colour channel sees every value (through three different orders), and a
// destination of every value lies under each source pixel in turn. On a window surface (no
// alpha) only the colour counts; on one with alpha, its byte too.
TEST(SoftBlitTest, BlendsOverAsSdlsBlitterDoesForEveryByte) {
    std::vector<uint32_t> src = everyAlphaAndColour();
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), kSide, kSide, 32, kSide * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(from, nullptr);
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_BLEND);
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        const uint32_t compared = format == SDL_PIXELFORMAT_RGB888 ? 0x00ffffffu : 0xffffffffu;
        int wrong = 0;
        for (uint32_t d = 0; d < 256 && wrong < 5; ++d) {
            const uint32_t under = (255 - d) << 24 | spread((d * 13 + 5) & 0xffu);
            std::vector<uint32_t> bySdl(src.size(), under), ours = bySdl, scalar = bySdl;
            SDL_Surface* onto = SDL_CreateRGBSurfaceWithFormatFrom(bySdl.data(), kSide, kSide, 32,
                                                                   kSide * 4, format);
            ASSERT_NE(onto, nullptr);
            ASSERT_EQ(SDL_BlitSurface(from, nullptr, onto, nullptr), 0) << SDL_GetError();
            SDL_FreeSurface(onto);
            softblit::blendOver(ours.data(), kSide, src.data(), kSide, kSide, kSide);
            softblit::blendOverScalar(scalar.data(), kSide, src.data(), kSide, kSide, kSide);
            for (size_t i = 0; i < src.size() && wrong < 5; ++i) {
                if ((ours[i] & compared) != (bySdl[i] & compared) || ours[i] != scalar[i]) {
                    ADD_FAILURE() << SDL_GetPixelFormatName(format) << std::hex << ": source "
                                  << src[i] << " over " << under << ": SDL " << bySdl[i]
                                  << ", ours " << ours[i] << ", a pixel at a time " << scalar[i];
                    ++wrong;
                }
            }
        }
    }
    SDL_FreeSurface(from);
}

// The tinted blend gives SDL's own blend with colour and alpha modulation, to the byte, for
// every source byte and alpha under a spread of destination bytes, for a table of tints (a fade
// alone, a colour alone, both, the ends of the range), on window surfaces with and without
// alpha.
TEST(SoftBlitTest, BlendsTintedPixelsAsSdlsBlitterDoes) {
    struct Case {
        uint8_t r, g, b, a;
    };
    const Case tints[] = {{255, 255, 255, 128}, {255, 255, 255, 1},  {255, 255, 255, 254},
                          {255, 255, 255, 0},   {200, 120, 40, 255}, {90, 200, 255, 77},
                          {0, 0, 0, 200},       {128, 129, 127, 255}};
    std::vector<uint32_t> src = everyAlphaAndColour();
    // The vector loop's tail too: one row narrower than a multiple of four.
    constexpr int kWidth = kSide - 1;
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), kWidth, kSide, 32, kSide * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(from, nullptr);
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_BLEND);
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        const uint32_t keep = format == SDL_PIXELFORMAT_RGB888 ? 0x00ffffffu : 0xffffffffu;
        for (const Case& t : tints) {
            SDL_SetSurfaceColorMod(from, t.r, t.g, t.b);
            SDL_SetSurfaceAlphaMod(from, t.a);
            const softblit::Tint tint{{t.b, t.g, t.r, t.a}};
            int wrong = 0;
            for (uint32_t d = 0; d < 256 && wrong < 5; d += 17) {
                const uint32_t under = (255 - d) << 24 | spread((d * 13 + 5) & 0xffu);
                std::vector<uint32_t> bySdl(src.size(), under), ours = bySdl, scalar = bySdl;
                SDL_Surface* onto = SDL_CreateRGBSurfaceWithFormatFrom(bySdl.data(), kWidth, kSide,
                                                                       32, kSide * 4, format);
                ASSERT_NE(onto, nullptr);
                ASSERT_EQ(SDL_BlitSurface(from, nullptr, onto, nullptr), 0) << SDL_GetError();
                SDL_FreeSurface(onto);
                softblit::blendTinted(ours.data(), kSide, src.data(), kSide, kWidth, kSide, tint,
                                      keep);
                softblit::blendTintedScalar(scalar.data(), kSide, src.data(), kSide, kWidth, kSide,
                                            tint, keep);
                for (size_t i = 0; i < src.size() && wrong < 5; ++i) {
                    if (ours[i] != bySdl[i] || ours[i] != scalar[i]) {
                        ADD_FAILURE()
                            << SDL_GetPixelFormatName(format) << " tint " << int(t.r) << ","
                            << int(t.g) << "," << int(t.b) << "," << int(t.a) << std::hex
                            << ": source " << src[i] << " over " << under << ": SDL " << bySdl[i]
                            << ", ours " << ours[i] << ", a pixel at a time " << scalar[i];
                        ++wrong;
                    }
                }
            }
        }
    }
    SDL_FreeSurface(from);
}

// A part of a larger picture onto a part of a larger frame: rows are found by their pitches,
// and nothing outside the rectangle is touched.
TEST(SoftBlitTest, DrawsOnlyTheRectangleGiven) {
    constexpr int kSrcW = 9, kDstW = 13, kDstH = 7;
    std::vector<uint32_t> src(size_t(kSrcW) * 5, 0xff204060u);
    std::vector<uint32_t> dst(size_t(kDstW) * kDstH, 0x00010101u);
    // 6 x 3 pixels from (2, 1) of the source, at (4, 2) of the frame.
    softblit::addTinted(dst.data() + 2 * kDstW + 4, kDstW, src.data() + kSrcW + 2, kSrcW, 6, 3,
                        softblit::Tint{{255, 255, 255, 255}});
    for (int y = 0; y < kDstH; ++y) {
        for (int x = 0; x < kDstW; ++x) {
            const bool inside = x >= 4 && x < 10 && y >= 2 && y < 5;
            EXPECT_EQ(dst[size_t(y) * kDstW + size_t(x)], inside ? 0x00214161u : 0x00010101u)
                << "at " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace mf
