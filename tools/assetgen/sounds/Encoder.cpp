/*
 * Turns float audio into 16-bit WAV files, has the lame program compress them and edits the
 * gapless numbers inside the resulting MP3. Both WAV writers convert to one interleaved PCM vector
 * and share the routine that lays out header and data. The stages meet only through files on disk,
 * so a WAV must be written before it is encoded, and the trim widened after lame has exited.
 * Widening adds to the numbers already in the file, so a second call trims further.
 */
#include "tools/assetgen/sounds/Encoder.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace assetgen::sound {

namespace {

// Takes the lowest bytes first by shifting, so the output is little-endian on every host: 0x0102
// in two bytes gives 02 01.
void putLe(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// Clamping comes before scaling because a value past the 16-bit range would wrap to the opposite
// sign. The scale is symmetric: -1.0 gives -32767, and 0.5 gives 16383.5, rounded to 16384.
std::int16_t toPcm(float v) {
    const double c = std::clamp(static_cast<double>(v), -1.0, 1.0);
    return static_cast<std::int16_t>(std::lround(c * 32767.0));
}

bool writeInterleaved(const std::filesystem::path& path, const std::vector<std::int16_t>& pcm,
                      int channels, std::string& error) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * sizeof(std::int16_t));
    std::string header;
    header += "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of
    // data header make 36, plus the samples.
    putLe(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    putLe(header, 16, 4);
    putLe(header, 1, 2);  // PCM
    putLe(header, static_cast<std::uint32_t>(channels), 2);
    putLe(header, kSampleRate, 4);
    putLe(header, static_cast<std::uint32_t>(kSampleRate * channels * 2), 4);
    putLe(header, static_cast<std::uint32_t>(channels * 2), 2);
    putLe(header, 16, 2);
    header += "data";
    putLe(header, dataBytes, 4);
    std::string body;
    body.reserve(pcm.size() * 2);
    for (std::int16_t s : pcm) {
        putLe(body, static_cast<std::uint16_t>(s), 2);
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(header.data(), static_cast<std::streamsize>(header.size()));
    f.write(body.data(), static_cast<std::streamsize>(body.size()));
    f.close();
    if (!f) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace

bool writeWav(const std::filesystem::path& path, const Mono& audio, std::string& error) {
    std::vector<std::int16_t> pcm;
    pcm.reserve(audio.size());
    for (float v : audio) {
        pcm.push_back(toPcm(v));
    }
    return writeInterleaved(path, pcm, 1, error);
}

bool writeWav(const std::filesystem::path& path, const Stereo& audio, std::string& error) {
    std::vector<std::int16_t> pcm;
    pcm.reserve(audio.frames() * 2);
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        pcm.push_back(toPcm(audio.left[i]));
        pcm.push_back(toPcm(audio.right[i]));
    }
    return writeInterleaved(path, pcm, 2, error);
}

bool encodeMp3(const std::filesystem::path& wav, const std::filesystem::path& mp3,
               const std::vector<std::string>& options, std::string& error) {
    std::vector<std::string> args = {"lame", "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    // Absolute paths, so that no file name can ever be taken for an option.
    std::error_code ec;
    args.push_back(std::filesystem::absolute(wav, ec).string());
    args.push_back(std::filesystem::absolute(mp3, ec).string());
    // These pointers borrow the strings in args, which must stay unchanged until the spawn; the
    // null entry ends the list.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = std::string("cannot start the MP3 encoder 'lame' (is it installed?): ") +
                std::strerror(rc);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while lame is still running; only then is the wait
        // repeated.
        if (errno != EINTR) {
            error = std::string("waiting for lame failed: ") + std::strerror(errno);
            return false;
        }
    }
    // A process killed by a signal has no exit code, so WIFEXITED is tested first. The message
    // shows the raw wait status, not the exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "lame failed on " + wav.string() + " (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

namespace {

// The CRC-16 that guards the LAME tag (polynomial 0x8005, bits reflected, initial value 0).
std::uint16_t tagCrc(const unsigned char* data, std::size_t size) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

}  // namespace

bool widenGaplessTrim(const std::filesystem::path& mp3, int extraStart, int extraEnd,
                      std::string& error) {
    std::string bytes;
    {
        std::ifstream f(mp3, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        if (!f && !f.eof()) {
            error = "cannot read " + mp3.string();
            return false;
        }
    }
    auto* b = reinterpret_cast<unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // The first frame carries the tag; lame writes no ID3 tag in front unless asked to.
    if (n < 200 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) {
        error = mp3.string() + " does not start with an MP3 frame";
        return false;
    }
    const bool mpeg1 = ((b[1] >> 3) & 3) == 3;
    const bool mono = ((b[3] >> 6) & 3) == 3;
    // The tag sits behind the 4-byte header and the side information, whose size depends on
    // version and channel mode: offset 21 for MPEG-1 mono, 36 for stereo.
    const std::size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    std::size_t at = 4 + sideInfo;
    if (std::memcmp(b + at, "Info", 4) != 0 && std::memcmp(b + at, "Xing", 4) != 0) {
        error = mp3.string() + " has no Info/Xing tag";
        return false;
    }
    const std::uint32_t flags = (std::uint32_t(b[at + 4]) << 24) |
                                (std::uint32_t(b[at + 5]) << 16) | (std::uint32_t(b[at + 6]) << 8) |
                                b[at + 7];
    at += 8;
    at += (flags & 1) != 0 ? 4 : 0;    // frame count
    at += (flags & 2) != 0 ? 4 : 0;    // byte count
    at += (flags & 4) != 0 ? 100 : 0;  // seek table
    at += (flags & 8) != 0 ? 4 : 0;    // quality
    // The LAME extension: the encoder delay and padding are two 12-bit numbers at +21, and at
    // +34 the CRC of every byte of the frame before it.
    const std::size_t lame = at;
    if (lame + 36 > n || std::memcmp(b + lame, "LAME", 4) != 0) {
        error = mp3.string() + " has no LAME tag";
        return false;
    }
    const auto storedCrc = static_cast<std::uint16_t>((b[lame + 34] << 8) | b[lame + 35]);
    // A matching checksum confirms the offsets before anything is overwritten.
    if (tagCrc(b, lame + 34) != storedCrc) {
        error = mp3.string() + ": LAME tag of an unknown layout";
        return false;
    }
    unsigned char* trim = b + lame + 21;
    // The middle byte is shared: delay 576 (0x240) and padding 1000 (0x3E8) are stored as 24 03
    // E8.
    const int delay = (trim[0] << 4) | (trim[1] >> 4);
    const int padding = ((trim[1] & 0x0F) << 8) | trim[2];
    const int newDelay = delay + extraStart;
    const int newPadding = padding + extraEnd;
    // Each number has 12 bits, so 4095 is the limit. Negative extras are accepted while the sums
    // stay at or above 0.
    if (newDelay > 0xFFF || newPadding > 0xFFF || newDelay < 0 || newPadding < 0) {
        error = "gapless trim out of range in " + mp3.string();
        return false;
    }
    trim[0] = static_cast<unsigned char>(newDelay >> 4);
    trim[1] = static_cast<unsigned char>(((newDelay & 0x0F) << 4) | (newPadding >> 8));
    trim[2] = static_cast<unsigned char>(newPadding & 0xFF);
    // The trim bytes lie inside the checksummed range, so the checksum must be computed after they
    // change.
    const std::uint16_t crc = tagCrc(b, lame + 34);
    b[lame + 34] = static_cast<unsigned char>(crc >> 8);
    b[lame + 35] = static_cast<unsigned char>(crc & 0xFF);
    std::ofstream out(mp3, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "cannot write " + mp3.string();
        return false;
    }
    return true;
}

bool runJobs(const std::vector<std::function<bool()>>& jobs, unsigned threads) {
    std::atomic<std::size_t> nextJob{0};
    std::atomic<bool> ok{true};
    auto worker = [&] {
        // The atomic increment gives each index to exactly one worker, and a failed job does not
        // stop the rest. Jobs must not throw: an exception leaving a thread ends the program.
        for (std::size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
            if (!jobs[i]()) {
                ok = false;
            }
        }
    };
    std::vector<std::thread> pool;
    // Three jobs with eight threads start three workers; an empty list still starts one, which
    // finds nothing, and the result is true.
    const unsigned n =
        std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(jobs.size())));
    for (unsigned t = 0; t < n; ++t) {
        pool.emplace_back(worker);
    }
    // The workers hold references to the locals above, so they must finish before this function
    // returns.
    for (std::thread& t : pool) {
        t.join();
    }
    return ok;
}

}  // namespace assetgen::sound
