#pragma once

#include <filesystem>
#include <string_view>

namespace assetgen::data {

// Writes `bytes` to `file`, creating its folders. On failure prints why to stderr and returns
// false.
bool writeFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace assetgen::data
