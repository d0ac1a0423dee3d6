#pragma once

// Writing synthesized audio to disk: 16-bit PCM WAV files, their encoding to MP3 by the `lame`
// command-line encoder, and a small pool that runs such jobs on several threads.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/sounds/Dsp.h"

namespace assetgen::sound {

// 16-bit PCM at kSampleRate; samples outside [-1, 1] are clamped.
bool writeWav(const std::filesystem::path& path, const Mono& audio, std::string& error);
bool writeWav(const std::filesystem::path& path, const Stereo& audio, std::string& error);

// Runs `lame` on `wav` with `options` (for example {"-b", "128"}) writing `mp3`. The encoder is
// started directly with an argument vector, never through a shell, so no file name is ever
// read as a command.
bool encodeMp3(const std::filesystem::path& wav, const std::filesystem::path& mp3,
               const std::vector<std::string>& options, std::string& error);

// Widens the gapless trim that lame recorded in the MP3's LAME/Info tag: the decoder then also
// drops `extraStart` more samples at the start and `extraEnd` more at the end. A loop is
// encoded with a little of its own end before it and of its start after it, so that the encoder
// sees its boundaries in context; the trim hides those borrowed samples again.
bool widenGaplessTrim(const std::filesystem::path& mp3, int extraStart, int extraEnd,
                      std::string& error);

// Runs every job on `threads` worker threads (at least one), in list order as workers free up.
// Returns true when every job returned true.
bool runJobs(const std::vector<std::function<bool()>>& jobs, unsigned threads);

}  // namespace assetgen::sound
