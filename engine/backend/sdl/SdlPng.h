#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mf {

// Saves RGBA rows as a PNG file through SDL_image; false (logged) when it cannot.
bool savePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace mf
