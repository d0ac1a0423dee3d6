// The sound share of the asset pack: the background tracks, the effects and the sound track of
// the rewarded clip, synthesized here and encoded to MP3 by `lame`.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/sounds/Effects.h"
#include "tools/assetgen/sounds/Encoder.h"
#include "tools/assetgen/sounds/Music.h"

namespace assetgen {

namespace {

namespace fs = std::filesystem;
using sound::Mono;
using sound::Stereo;

// Music in joint stereo, variable bit rate around 130 kbit/s (lame's VBR is faster than its
// constant rate and spends the bits where the music needs them); effects in mono at a constant
// 96. Both keep lame's gapless header, which tells the decoder how many samples of encoder delay
// and padding to drop.
const std::vector<std::string> kMusicOptions = {"-V", "5", "-m", "j"};
const std::vector<std::string> kEffectOptions = {"-b", "96", "-m", "m"};

struct SoundJob {
    std::string file;  // below the pack root
    std::function<std::variant<Mono, Stereo>()> render;
    const std::vector<std::string>* options;
    bool loop = false;
};

// How much of a loop's own end and start the encoder is given around it: the MP3 frames at the
// boundaries then code the music that really surrounds them on a repeat, not silence.
constexpr std::size_t kLoopContext = 2048;

Stereo withLoopContext(const Stereo& loop) {
    const std::size_t n = loop.frames();
    if (n == 0) {
        return loop;
    }
    Stereo out(n + 2 * kLoopContext);
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const std::size_t from = (i + n - kLoopContext % n) % n;
        out.left[i] = loop.left[from];
        out.right[i] = loop.right[from];
    }
    return out;
}

bool runJob(const SoundJob& job, const fs::path& out, const fs::path& work) {
    std::variant<Mono, Stereo> audio = job.render();
    if (job.loop) {
        audio = withLoopContext(std::get<Stereo>(audio));
    }
    std::string stem = job.file;
    std::replace(stem.begin(), stem.end(), '/', '_');
    const fs::path wav = work / (stem + ".wav");
    const fs::path mp3 = out / job.file;
    std::string error;
    bool ok = std::visit([&](const auto& a) { return sound::writeWav(wav, a, error); }, audio);
    if (ok) {
        std::error_code ec;
        fs::create_directories(mp3.parent_path(), ec);
        ok = sound::encodeMp3(wav, mp3, *job.options, error);
    }
    if (ok && job.loop) {
        const int extra = static_cast<int>(kLoopContext);
        ok = sound::widenGaplessTrim(mp3, extra, extra, error);
    }
    std::error_code ec;
    fs::remove(wav, ec);
    if (!ok) {
        fs::remove(mp3, ec);  // a half-made file must not pass for a finished one
        std::fprintf(stderr, "assetgen: sound %s not written: %s\n", job.file.c_str(),
                     error.c_str());
    }
    return ok;
}

}  // namespace

bool generateSounds(const fs::path& out) {
    const auto started = std::chrono::steady_clock::now();
    const fs::path work = out / ".sound-work";
    std::error_code ec;
    fs::create_directories(work, ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", work.c_str(),
                     ec.message().c_str());
        return false;
    }

    // The long pieces first, so that the short effects fill the gaps at the end.
    std::vector<SoundJob> list;
    for (int i = 0; i < sound::kMusicTrackCount; ++i) {
        list.push_back({"sound/background" + std::to_string(i) + ".mp3",
                        [i] { return std::variant<Mono, Stereo>(sound::renderMusicTrack(i)); },
                        &kMusicOptions, true});
    }
    list.push_back({"video/reward.mp3",
                    [] { return std::variant<Mono, Stereo>(sound::renderRewardClip()); },
                    &kMusicOptions});
    for (const sound::Effect& e : sound::effects()) {
        list.push_back(
            {e.file, [r = e.render] { return std::variant<Mono, Stereo>(r()); }, &kEffectOptions});
    }

    std::vector<std::function<bool()>> jobs;
    for (const SoundJob& job : list) {
        jobs.push_back([&job, &out, &work] { return runJob(job, out, work); });
    }
    // Every worker holds a whole track in memory (about 70 MB while it mixes), so the
    // pool stops growing at 8 workers.
    const unsigned threads = threadCount(8);
    const bool ok = sound::runJobs(jobs, threads);
    fs::remove_all(work, ec);

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assetgen: %zu sounds in %.1f s on %u threads%s\n", list.size(), seconds, threads,
                ok ? "" : " (with failures)");
    return ok;
}

}  // namespace assetgen
