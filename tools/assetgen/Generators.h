#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// Each generator writes its share of the asset pack below `out`. They are independent of each
// other and may run on separate threads. Every generator is deterministic: the same bytes on
// every run. A generator returns false (after printing why) when it could not write its files.
namespace assetgen {

bool generatePictures(const std::filesystem::path& out);  // pictures, sheets, bitmap font, fonts
bool generateSounds(const std::filesystem::path& out);    // music and effects (MP3)
bool generateLevels(const std::filesystem::path& out);    // level/level_a_N.json
// Searches every level afresh and writes the choices it pins (LevelTuning.inc) to `file`.
bool tuneLevels(const std::filesystem::path& file);
// A run of 1,000 consecutive clocks from `start` on which a level searched again must also hold
// its greedy rate within `slack` (a share: 0.04 for 4 points) of the curve.
struct CurveRun {
    long long start = 0;
    double slack = 0.04;
};
// Keeps every pin but those of the levels `only` (1-based, distinct), which are searched again
// until one also keeps its greedy rate steady across runs of consecutive clocks (and near the
// curve on `alsoOn`, when given), and writes all to `file`.
bool retuneLevels(const std::filesystem::path& file, const std::vector<int>& only,
                  const std::optional<CurveRun>& alsoOn = std::nullopt);
bool generateData(const std::filesystem::path& out);  // layouts, particles, map, texts

// The threads a generator may use: every core, or MOONFOLD_JOBS when set, as it caps the build's
// jobs; never more than `most`.
unsigned threadCount(unsigned most = 256);

}  // namespace assetgen
