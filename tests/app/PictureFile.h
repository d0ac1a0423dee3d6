#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mf::test {

// A picture file's pixels as RGBA rows, top row first.
struct PictureFile {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

// Reads a PNG; nullopt when it cannot be read.
inline std::optional<PictureFile> loadPicture(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return std::nullopt;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (s == nullptr) {
        return std::nullopt;
    }
    PictureFile p;
    p.w = s->w;
    p.h = s->h;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        p.rgba.insert(p.rgba.end(), row, row + size_t(s->w) * 4);
    }
    SDL_FreeSurface(s);
    return p;
}

}  // namespace mf::test
