#pragma once

#include <cstddef>
#include <cstdint>

namespace mf::softblit {

// The tint of one picture: each byte scales the source byte at the same place in a pixel (the
// colour channels of bytes 0 to 2 and the alpha of byte 3), as a value over 255.
struct Tint {
    uint8_t channel[4];
};

// Adds `width` x `height` tinted source pixels onto destination pixels, the way SDL's additive
// blend with colour and alpha modulation does, to the level: each colour byte of the source is
// scaled by its tint, the alpha by the tint's alpha, the colour then by that alpha (each
// product rounded down), and the sum with the destination's byte saturates at 255. Pixels are
// 32 bits with the colour in the low three bytes of both and the source's alpha in its top
// byte; the destination's top byte is kept. Pitches are in pixels.
//
// SDL's blitter costs several nanoseconds a pixel, which makes a few bursts of smoke the most
// expensive thing in a frame; this one works on four pixels at once where the machine can.
void addTinted(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch, int width,
               int height, Tint tint);

// The same, a pixel at a time: what addTinted does where there are no vector instructions.
void addTintedScalar(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch,
                     int width, int height, Tint tint);

// Blends `width` x `height` source pixels over destination pixels the way SDL's blitter does for
// a picture with its own alpha and no tint, to the byte: a fully see-through pixel leaves the
// destination as it was, a fully opaque one replaces it, and any other gives each colour byte
// (s * a) / 256 + (d * (255 - a)) / 256, each quotient rounded down, and the top byte
// (sa * 255) / 256 + (da * (255 - a)) / 256, held at 255. Pixels are 32 bits with the colour in
// the low three bytes and the alpha in the top byte. Pitches are in pixels.
//
// SDL's blitter takes a pixel at a time; this one takes four, and skips runs of four
// see-through ones (most of a soft-edged picture such as a cloud) at the cost of one test.
void blendOver(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch, int width,
               int height);

// The same, a pixel at a time: what blendOver does where there are no vector instructions.
void blendOverScalar(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch,
                     int width, int height);

// Blends `width` x `height` source pixels over destination pixels the way SDL's blitter does for
// a picture with its own alpha drawn with a tint (a fading or coloured picture), to the byte:
// each byte of the source is scaled by its tint, the colour bytes then by the alpha so found,
// and each byte of the result is that plus the destination's byte scaled by 255 minus that
// alpha (every product over 255, rounded down). The result keeps only the bits of `keep` (SDL
// clears the top byte on pixels without alpha). Pixels are 32 bits with the colour in the low
// three bytes and the alpha in the top byte. Pitches are in pixels.
void blendTinted(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch, int width,
                 int height, Tint tint, uint32_t keep);

// The same, a pixel at a time: what blendTinted does where there are no vector instructions.
void blendTintedScalar(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch,
                       int width, int height, Tint tint, uint32_t keep);

// Copies `width` x `height` pixels, each with only the bits of `keep` (SDL's blitter clears
// the top byte when it copies onto pixels without alpha). Pitches are in pixels.
void copyMasked(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch, int width,
                int height, uint32_t keep);

}  // namespace mf::softblit
