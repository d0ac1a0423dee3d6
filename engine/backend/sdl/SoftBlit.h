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

}  // namespace mf::softblit
