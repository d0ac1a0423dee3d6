#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Shared set-up of the fuzz targets: a quiet log, a headless director that draws nothing, and a
// scratch asset folder first in the search paths, so that a target can hand its input to a
// reader that only reads named files.
namespace mf::fuzz {

// Sets everything up once; every target calls it first.
void setUp();
// The input as text.
std::string text(const uint8_t* data, size_t size);
// Writes the input as the asset `name` in the scratch folder (made on first use).
void writeAsset(const std::string& name, const uint8_t* data, size_t size);
// The scratch folder (asset files and stores live here).
const std::string& scratch();
// Runs the director's loop for `frames` frames of 1/60 s and drains the release pool.
void frames(int count);

}  // namespace mf::fuzz
