#include "engine/backend/sdl/SoftBlit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mf::softblit {

namespace {

// x / 255 rounded down, exact for every product of two bytes (x up to 65025), and within 16 bits
// all the way (65025 + 1 + 254 < 65536), so it runs in 16-bit vector lanes.
inline unsigned div255(unsigned x) {
    return (x + 1 + (x >> 8)) >> 8;
}

inline uint32_t addPixel(uint32_t d, uint32_t s, const Tint& tint) {
    const unsigned alpha = div255((s >> 24) * tint.channel[3]);
    uint32_t out = d & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned c = div255(div255(((s >> shift) & 0xffu) * tint.channel[shift / 8]) * alpha);
        const unsigned sum = ((d >> shift) & 0xffu) + c;
        out |= (sum > 255 ? 255u : sum) << shift;
    }
    return out;
}

void addRowScalar(uint32_t* dst, const uint32_t* src, int width, const Tint& tint) {
    for (int x = 0; x < width; ++x) {
        dst[x] = addPixel(dst[x], src[x], tint);
    }
}

#if defined(__SSE2__)
inline __m128i div255x8(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels, one 16-bit lane a byte: their colour to add, the alpha lanes zero.
inline __m128i addedColour(__m128i s, __m128i tint, __m128i colourLanes) {
    const __m128i scaled = div255x8(_mm_mullo_epi16(s, tint));
    __m128i alpha = _mm_shufflelo_epi16(scaled, _MM_SHUFFLE(3, 3, 3, 3));
    alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_and_si128(div255x8(_mm_mullo_epi16(scaled, alpha)), colourLanes);
}

void addRow(uint32_t* dst, const uint32_t* src, int width, const Tint& tint) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t =
        _mm_set_epi16(tint.channel[3], tint.channel[2], tint.channel[1], tint.channel[0],
                      tint.channel[3], tint.channel[2], tint.channel[1], tint.channel[0]);
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        const __m128i lo = addedColour(_mm_unpacklo_epi8(s, zero), t, colourLanes);
        const __m128i hi = addedColour(_mm_unpackhi_epi8(s, zero), t, colourLanes);
        // Saturating byte adds are the blend's clamp at 255; the zero alpha lanes keep the
        // destination's top byte.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm_adds_epu8(d, _mm_packus_epi16(lo, hi)));
    }
    addRowScalar(dst + x, src + x, width - x, tint);
}
#else
void addRow(uint32_t* dst, const uint32_t* src, int width, const Tint& tint) {
    addRowScalar(dst, src, width, tint);
}
#endif

}  // namespace

void addTinted(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch, int width,
               int height, Tint tint) {
    for (int y = 0; y < height; ++y) {
        addRow(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, width, tint);
    }
}

void addTintedScalar(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch,
                     int width, int height, Tint tint) {
    for (int y = 0; y < height; ++y) {
        addRowScalar(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, width, tint);
    }
}

}  // namespace mf::softblit
