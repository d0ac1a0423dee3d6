#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mf::test {

// Writes RGBA rows (straight alpha) as a PNG file; false when the file cannot be written.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace mf::test
