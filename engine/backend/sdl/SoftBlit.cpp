/*
 * Mixes rectangles of 32-bit pixels in memory: tinted addition, alpha blending with or without a
 * tint, and masked copying. The public functions step down the rows by pitch, and the adding and
 * blending ones pass each row to a row helper. Where SSE2 is compiled in, that helper takes four
 * pixels a step and leaves the last zero to three to the scalar row function; elsewhere the scalar
 * function does the whole row. Both paths give the same bytes, so a change to the arithmetic or
 * rounding of one has to be made in the other too.
 */
#include "engine/backend/sdl/SoftBlit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mf::softblit {

namespace {

// x / 255 rounded down, exact for every product of two bytes (x up to 65025), and within 16 bits
// all the way (65025 + 1 + 254 < 65536), so it runs in 16-bit vector lanes.
inline unsigned div255(unsigned x) {
    // The x >> 8 term makes up for shifting by 8 instead of dividing by 255: 254 gives 255 >> 8 =
    // 0, 255 gives 256 >> 8 = 1, and 65025 gives 65280 >> 8 = 255.
    return (x + 1 + (x >> 8)) >> 8;
}

// Rounds down after each product, so merging the divisions would change some results. Source
// colour 200 with alpha 128 under a tint of all 255 adds 25600 / 255 = 100.
inline uint32_t addPixel(uint32_t d, uint32_t s, const Tint& tint) {
    const unsigned alpha = div255((s >> 24) * tint.channel[3]);
    uint32_t out = d & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned c = div255(div255(((s >> shift) & 0xffu) * tint.channel[shift / 8]) * alpha);
        const unsigned sum = ((d >> shift) & 0xffu) + c;
        // Without the clamp a sum such as 180 + 100 = 280 would set a bit in the next channel's
        // byte.
        out |= (sum > 255 ? 255u : sum) << shift;
    }
    return out;
}

void addRowScalar(uint32_t* dst, const uint32_t* src, int width, const Tint& tint) {
    for (int x = 0; x < width; ++x) {
        dst[x] = addPixel(dst[x], src[x], tint);
    }
}

// The shifts divide by 256, not 255, so the two ends need their own returns: by the formula an
// opaque 200 would come out as 51000 >> 8 = 199, and a see-through source would darken a
// destination of 200 to 199. Between the ends, colour 200 at alpha 128 over 100 gives 100 + 49 =
// 149.
inline uint32_t blendPixel(uint32_t d, uint32_t s) {
    const unsigned a = s >> 24;
    if (a == 0) {
        return d;
    }
    if (a == 255) {
        return s;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned sc = (s >> shift) & 0xffu, dc = (d >> shift) & 0xffu;
        // The top byte takes the source's alpha whole, the colour bytes by it.
        const unsigned c = ((sc * (shift == 24 ? 255u : a)) >> 8) + ((dc * (255u - a)) >> 8);
        out |= (c > 255 ? 255u : c) << shift;
    }
    return out;
}

void blendRowScalar(uint32_t* dst, const uint32_t* src, int width) {
    for (int x = 0; x < width; ++x) {
        dst[x] = blendPixel(dst[x], src[x]);
    }
}

// Colour 200 under tint 128 becomes 100; an alpha of 128 makes that 50, and a destination of 80
// adds 80 * 127 / 255 = 39, so the byte is 89.
inline uint32_t blendTintedPixel(uint32_t d, uint32_t s, const Tint& tint) {
    const unsigned alpha = div255((s >> 24) * tint.channel[3]);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        unsigned c = div255(((s >> shift) & 0xffu) * tint.channel[shift / 8]);
        // The top byte is already the scaled alpha; multiplying by alpha again would square it.
        if (shift < 24) {
            c = div255(c * alpha);
        }
        // No clamp is needed: the first term is at most alpha and the second at most 255 - alpha,
        // so no byte carries into the next.
        out |= (c + div255((255u - alpha) * ((d >> shift) & 0xffu))) << shift;
    }
    return out;
}

void blendTintedRowScalar(uint32_t* dst, const uint32_t* src, int width, const Tint& tint,
                          uint32_t keep) {
    for (int x = 0; x < width; ++x) {
        dst[x] = blendTintedPixel(dst[x], src[x], tint) & keep;
    }
}

#if defined(__SSE2__)
// The same sum as div255 in eight unsigned lanes. The shifts must be logical ones, since products
// above 32767 set a lane's top bit.
inline __m128i div255x8(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels, one 16-bit lane a byte: their colour to add, the alpha lanes zero.
inline __m128i addedColour(__m128i s, __m128i tint, __m128i colourLanes) {
    // Keeping only the low half of each product loses nothing, as 255 * 255 = 65025 fits in 16
    // bits.
    const __m128i scaled = div255x8(_mm_mullo_epi16(s, tint));
    // Lanes 3 and 7 hold the two pixels' scaled alphas; the two shuffles spread each over its own
    // pixel's four lanes.
    __m128i alpha = _mm_shufflelo_epi16(scaled, _MM_SHUFFLE(3, 3, 3, 3));
    alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_and_si128(div255x8(_mm_mullo_epi16(scaled, alpha)), colourLanes);
}

void addRow(uint32_t* dst, const uint32_t* src, int width, const Tint& tint) {
    const __m128i zero = _mm_setzero_si128();
    // The arguments run from the highest lane down, so channel[0] lands in lanes 0 and 4, where
    // unpacking puts each pixel's lowest byte.
    const __m128i t =
        _mm_set_epi16(tint.channel[3], tint.channel[2], tint.channel[1], tint.channel[0],
                      tint.channel[3], tint.channel[2], tint.channel[1], tint.channel[0]);
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    int x = 0;
    // Only whole groups of four are taken, so no load or store reaches past the row: a width of 10
    // runs twice and leaves 2 pixels.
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

// Two pixels, one 16-bit lane a byte, blended over two others; `top` holds 255 in the alpha
// lanes and 0 elsewhere.
inline __m128i blendedPair(__m128i s, __m128i d, __m128i top) {
    __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    // For a value of 0 to 255, flipping the low eight bits gives 255 - a.
    const __m128i rest = _mm_xor_si128(a, _mm_set1_epi16(0xff));
    // Each product drops its low eight bits before the sum, as in blendPixel. Fully clear and
    // fully opaque pixels come out one level low here in their nonzero bytes; blendRow replaces
    // them through its masks.
    const __m128i fromSrc = _mm_srli_epi16(_mm_mullo_epi16(s, _mm_or_si128(a, top)), 8);
    const __m128i fromDst = _mm_srli_epi16(_mm_mullo_epi16(d, rest), 8);
    return _mm_add_epi16(fromSrc, fromDst);
}

// Two pixels, one 16-bit lane a byte, blended with a tint over two others; `colourLanes` holds
// all ones in the colour lanes and 0 in the alpha ones.
inline __m128i blendedTintedPair(__m128i s, __m128i d, __m128i tint, __m128i colourLanes) {
    const __m128i scaled = div255x8(_mm_mullo_epi16(s, tint));
    __m128i alpha = _mm_shufflelo_epi16(scaled, _MM_SHUFFLE(3, 3, 3, 3));
    alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
    // The colour lanes take the alpha, the alpha lanes stay as they are.
    const __m128i times = _mm_or_si128(_mm_and_si128(alpha, colourLanes),
                                       _mm_andnot_si128(colourLanes, _mm_set1_epi16(255)));
    // In the alpha lanes the product with 255 divides back to the same value, so one multiply
    // serves colour and alpha alike.
    const __m128i fromSrc = div255x8(_mm_mullo_epi16(scaled, times));
    const __m128i rest = _mm_xor_si128(alpha, _mm_set1_epi16(0xff));
    return _mm_add_epi16(fromSrc, div255x8(_mm_mullo_epi16(d, rest)));
}

void blendTintedRow(uint32_t* dst, const uint32_t* src, int width, const Tint& tint,
                    uint32_t keep) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t =
        _mm_set_epi16(tint.channel[3], tint.channel[2], tint.channel[1], tint.channel[0],
                      tint.channel[3], tint.channel[2], tint.channel[1], tint.channel[0]);
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i kept = _mm_set1_epi32(int(keep));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        auto* to = reinterpret_cast<__m128i*>(dst + x);
        const __m128i d = _mm_loadu_si128(to);
        const __m128i lo = blendedTintedPair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero),
                                             t, colourLanes);
        const __m128i hi = blendedTintedPair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero),
                                             t, colourLanes);
        _mm_storeu_si128(to, _mm_and_si128(_mm_packus_epi16(lo, hi), kept));
    }
    blendTintedRowScalar(dst + x, src + x, width - x, tint, keep);
}

void blendRow(uint32_t* dst, const uint32_t* src, int width) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0);
    const __m128i alphaBits = _mm_set1_epi32(int(0xff000000u));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        // With the colour bits masked off, one 32-bit compare a pixel finds the clear or opaque
        // ones, and its all-ones or all-zeros result serves again as a select mask below.
        const __m128i alpha = _mm_and_si128(s, alphaBits);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        // All 16 byte flags set means that all four pixels matched; the destination is then
        // neither read nor written.
        if (_mm_movemask_epi8(clear) == 0xffff) {
            continue;  // four see-through pixels
        }
        const __m128i solid = _mm_cmpeq_epi32(alpha, alphaBits);
        auto* to = reinterpret_cast<__m128i*>(dst + x);
        if (_mm_movemask_epi8(solid) == 0xffff) {
            _mm_storeu_si128(to, s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(to);
        const __m128i lo = blendedPair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), top);
        const __m128i hi = blendedPair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), top);
        __m128i out = _mm_packus_epi16(lo, hi);
        // The see-through pixels keep the destination, the opaque ones take the source.
        out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
        // The order of the two selections does not matter, since no pixel has an alpha of both 0
        // and 255.
        out = _mm_or_si128(_mm_and_si128(solid, s), _mm_andnot_si128(solid, out));
        _mm_storeu_si128(to, out);
    }
    blendRowScalar(dst + x, src + x, width - x);
}
#else
void addRow(uint32_t* dst, const uint32_t* src, int width, const Tint& tint) {
    addRowScalar(dst, src, width, tint);
}

void blendRow(uint32_t* dst, const uint32_t* src, int width) {
    blendRowScalar(dst, src, width);
}

void blendTintedRow(uint32_t* dst, const uint32_t* src, int width, const Tint& tint,
                    uint32_t keep) {
    blendTintedRowScalar(dst, src, width, tint, keep);
}
#endif

}  // namespace

void addTinted(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch, int width,
               int height, Tint tint) {
    // A pitch may exceed the width: with a pitch of 640, row 2 starts 1280 pixels in, and the
    // pixels past the width stay untouched. A height of zero or less does nothing.
    for (int y = 0; y < height; ++y) {
        addRow(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, width, tint);
    }
}

// Goes to the scalar row even where SSE2 is compiled in, so its output can be compared with that
// of addTinted in one build.
void addTintedScalar(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch,
                     int width, int height, Tint tint) {
    for (int y = 0; y < height; ++y) {
        addRowScalar(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, width, tint);
    }
}

void blendOver(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch, int width,
               int height) {
    for (int y = 0; y < height; ++y) {
        blendRow(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, width);
    }
}

void blendTinted(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch, int width,
                 int height, Tint tint, uint32_t keep) {
    for (int y = 0; y < height; ++y) {
        blendTintedRow(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, width, tint, keep);
    }
}

void blendTintedScalar(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch,
                       int width, int height, Tint tint, uint32_t keep) {
    for (int y = 0; y < height; ++y) {
        blendTintedRowScalar(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, width, tint,
                             keep);
    }
}

// The destination is never read, so its old contents do not matter. A keep of 0x00ffffff turns
// 0x80112233 into 0x00112233.
void copyMasked(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch, int width,
                int height, uint32_t keep) {
    for (int y = 0; y < height; ++y) {
        uint32_t* to = dst + size_t(y) * dstPitch;
        const uint32_t* from = src + size_t(y) * srcPitch;
        // A loop the compiler makes into vector instructions.
        for (int x = 0; x < width; ++x) {
            to[x] = from[x] & keep;
        }
    }
}

void blendOverScalar(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch,
                     int width, int height) {
    for (int y = 0; y < height; ++y) {
        blendRowScalar(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, width);
    }
}

}  // namespace mf::softblit
