#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mf {

// Saves RGBA rows as a PNG file through SDL_image; false (logged) when it cannot.
bool savePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

// Decodes a picture's bytes into RGBA rows through SDL_image, on any thread; false when the
// bytes are no picture. SDL_image's PNG support must have been started (IMG_Init) first.
bool decodePng(const std::vector<uint8_t>& encoded, int& width, int& height,
               std::vector<uint8_t>& rgba);

}  // namespace mf
