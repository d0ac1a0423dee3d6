/*
 * Builds the tone's samples in memory, then writes a 44-byte header and the samples straight after
 * it, so the sizes are known before the first byte goes out.
 */
#include "tests/support/Wav.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace mf::test {

void writeToneWav(const std::string& path, double seconds, double hz) {
    const uint32_t rate = 22050;
    const uint32_t frames = uint32_t(seconds * rate);
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        samples[i] = int16_t(12000 * std::sin(2 * M_PI * hz * i / rate));
    }
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    // The 36 counts the header bytes after this field; half a second gives 11025 frames, 22050
    // data bytes and a size of 22086.
    u32(o, 36 + frames * 2);
    o.write("WAVEfmt ", 8);
    u32(o, 16);  // format chunk size
    u16(o, 1);   // PCM
    u16(o, 1);   // mono
    u32(o, rate);
    u32(o, rate * 2);  // bytes a second
    u16(o, 2);         // bytes a frame
    u16(o, 16);        // bits a sample
    o.write("data", 4);
    u32(o, frames * 2);
    o.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(frames * 2));
}

}  // namespace mf::test
