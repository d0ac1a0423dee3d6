#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The text of the level file of 0-based `index` in the asset pack the tests run on.
inline std::string levelText(int index) {
    std::ifstream in(std::filesystem::path(MOONFOLD_TEST_ASSETS) / "level" /
                         ("level_a_" + std::to_string(index + 1) + ".json"),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
