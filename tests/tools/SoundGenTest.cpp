// Decodes the generated sounds with the same mixer library the game plays them with, and checks
// what a player would hear: every file is there and audible, the tracks have a playable length
// and loop without a gap or a click, the combo steps climb.
//
// Runs when the asset pack exists: MOONFOLD_ASSET_DIR in the environment, else the build's pack.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/SoundNames.h"

namespace {

namespace fs = std::filesystem;

fs::path assetDir() {
    if (const char* env = std::getenv("MOONFOLD_ASSET_DIR")) {
        return env;
    }
#ifdef MOONFOLD_TEST_ASSETS
    return MOONFOLD_TEST_ASSETS;
#else
    return {};
#endif
}

constexpr int kRate = 44100;

// One decoded file as interleaved stereo floats at kRate.
struct Decoded {
    std::vector<float> samples;
    std::size_t frames() const { return samples.size() / 2; }
    double seconds() const { return static_cast<double>(frames()) / kRate; }
    float at(std::size_t frame, int ch) const { return samples[frame * 2 + ch]; }
};

double rms(const Decoded& d, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) {
        sum += d.at(i, 0) * d.at(i, 0) + d.at(i, 1) * d.at(i, 1);
    }
    return std::sqrt(sum / (2.0 * static_cast<double>(count)));
}

class SoundPack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = assetDir();
        if (dir_.empty() || !fs::is_directory(dir_)) {
            return;
        }
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return;
        }
        Mix_Init(MIX_INIT_MP3);
        open_ = Mix_OpenAudio(kRate, AUDIO_F32SYS, 2, 1024) == 0;
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (open_ && (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate != kRate ||
                      format != AUDIO_F32SYS || channels != 2)) {
            TearDownTestSuite();
        }
    }
    static void TearDownTestSuite() {
        if (open_) {
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            open_ = false;
        }
    }
    void SetUp() override {
        if (!open_) {
            GTEST_SKIP() << "no asset pack at '" << dir_.string() << "' or no audio";
        }
    }

    // Decodes `name` into the opened format (float stereo at kRate); empty when it fails.
    static Decoded decode(const std::string& name) {
        Decoded d;
        Mix_Chunk* chunk = Mix_LoadWAV((dir_ / name).string().c_str());
        if (chunk == nullptr) {
            ADD_FAILURE() << name << " does not decode: " << Mix_GetError();
            return d;
        }
        const auto* f = reinterpret_cast<const float*>(chunk->abuf);
        d.samples.assign(f, f + chunk->alen / sizeof(float));
        Mix_FreeChunk(chunk);
        return d;
    }

    static inline fs::path dir_;
    static inline bool open_ = false;
};

std::vector<std::string> trackNames() {
    std::vector<std::string> names;
    for (int i = 0; i <= 10; ++i) {
        names.push_back("sound/background" + std::to_string(i) + ".mp3");
    }
    return names;
}

TEST_F(SoundPack, EveryFileDecodesAudiblyWithALengthFitForItsRole) {
    struct Case {
        std::string name;
        double minSeconds;
        double maxSeconds;
    };
    std::vector<Case> cases;
    for (const std::string& t : trackNames()) {
        cases.push_back({t, 30.0, 60.0});
    }
    for (const char* e : mf::test::kEffectSounds) {
        cases.push_back({std::string("sound/") + e + ".mp3", 0.05, 4.0});
    }
    cases.push_back({"video/reward.mp3", 10.0, 15.0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(c.name);
        if (d.frames() == 0) {
            continue;
        }
        EXPECT_GE(d.seconds(), c.minSeconds);
        EXPECT_LE(d.seconds(), c.maxSeconds);
        float peak = 0.0f;
        for (float v : d.samples) {
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_GT(peak, 0.1f) << "nearly silent";
        EXPECT_LE(peak, 1.0f) << "clipped";
    }
}

// A loop is heard as the last sample followed by the first. Encoder delay or padding left in the
// stream would show as a quiet stretch at an end; a jump in the waveform as a click.
TEST_F(SoundPack, BackgroundTracksLoopWithoutGapOrClick) {
    for (const std::string& name : trackNames()) {
        SCOPED_TRACE(name);
        const Decoded d = decode(name);
        ASSERT_GT(d.frames(), static_cast<std::size_t>(kRate));
        const std::size_t n = d.frames();
        const double whole = rms(d, 0, n);
        const std::size_t edge = 576;  // half an MP3 frame
        EXPECT_GT(rms(d, 0, edge), 0.2 * whole) << "quiet start";
        EXPECT_GT(rms(d, n - edge, edge), 0.2 * whole) << "quiet end";
        // The game streams its tracks; the streamed length must be the same loop.
        Mix_Music* music = Mix_LoadMUS((dir_ / name).string().c_str());
        ASSERT_NE(music, nullptr) << Mix_GetError();
        EXPECT_NEAR(Mix_MusicDuration(music) * kRate, static_cast<double>(n), 2.0);
        Mix_FreeMusic(music);
        for (int ch = 0; ch < 2; ++ch) {
            // Across the seam the waveform must move as it does elsewhere in the track: its step
            // no bigger than 999 in 1000 of the track's own steps, and its bend (how far a
            // sample strays from the line through the two before it) than 99 in 100.
            std::vector<float> steps, bends;
            steps.reserve(n);
            bends.reserve(n);
            for (std::size_t i = 2; i < n; ++i) {
                steps.push_back(std::fabs(d.at(i, ch) - d.at(i - 1, ch)));
                bends.push_back(std::fabs(d.at(i, ch) - 2.0f * d.at(i - 1, ch) + d.at(i - 2, ch)));
            }
            std::sort(steps.begin(), steps.end());
            std::sort(bends.begin(), bends.end());
            const float step = std::fabs(d.at(0, ch) - d.at(n - 1, ch));
            const float bend =
                std::max(std::fabs(d.at(0, ch) - 2.0f * d.at(n - 1, ch) + d.at(n - 2, ch)),
                         std::fabs(d.at(1, ch) - 2.0f * d.at(0, ch) + d.at(n - 1, ch)));
            EXPECT_LE(step, steps[steps.size() * 999 / 1000]) << "channel " << ch;
            EXPECT_LE(bend, bends[bends.size() * 99 / 100]) << "channel " << ch;
        }
    }
}

// The strongest frequency of a clip's first 100 ms, from a plain DFT between 200 Hz and 3 kHz.
double dominantHz(const Decoded& d) {
    const std::size_t n = std::min<std::size_t>(d.frames(), kRate / 10);
    double bestHz = 0.0, best = -1.0;
    for (double hz = 200.0; hz <= 3000.0; hz += 2.0) {
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = d.at(i, 0) + d.at(i, 1);
            const double w = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
            re += x * std::cos(w);
            im += x * std::sin(w);
        }
        const double p = re * re + im * im;
        if (p > best) {
            best = p;
            bestHz = hz;
        }
    }
    return bestHz;
}

TEST_F(SoundPack, ComboStepsRiseInPitch) {
    double previous = 0.0;
    for (int step = 1; step <= 5; ++step) {
        const std::string name = "sound/s" + std::to_string(step) + ".mp3";
        const double hz = dominantHz(decode(name));
        EXPECT_GT(hz, previous * 1.05) << name;
        previous = hz;
    }
}

}  // namespace
