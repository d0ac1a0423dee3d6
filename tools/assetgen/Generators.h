#pragma once

#include <filesystem>

// Each generator writes its share of the asset pack below `out`. They are independent of each
// other and may run on separate threads. Every generator is deterministic: the same bytes on
// every run. A generator returns false (after printing why) when it could not write its files.
namespace assetgen {

bool generatePictures(const std::filesystem::path& out);  // pictures, sheets, bitmap font, fonts
bool generateSounds(const std::filesystem::path& out);    // music and effects (MP3)
bool generateLevels(const std::filesystem::path& out);    // level/level_a_N.json
// Searches every level afresh and writes the choices it pins (LevelTuning.inc) to `file`.
bool tuneLevels(const std::filesystem::path& file);
bool generateData(const std::filesystem::path& out);  // layouts, particles, map, texts

}  // namespace assetgen
