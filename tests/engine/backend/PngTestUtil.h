#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace mf::testing {

// An RGBA picture, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const {
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

// Decodes a PNG file with SDL_image; false when it cannot.
inline bool readPng(const std::string& path, Image& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(size_t(rgba->w) * size_t(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row =
            static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
        std::copy(row, row + size_t(rgba->w) * 4,
                  out.rgba.begin() + ptrdiff_t(size_t(y) * size_t(rgba->w) * 4));
    }
    SDL_FreeSurface(rgba);
    return true;
}

// How far two pictures of the same size are apart.
struct ImageDiff {
    double meanChannelDiff = 0;   // mean absolute difference over every channel, 0..255
    double farPixelFraction = 0;  // pixels with a channel more than `far` apart
};

inline ImageDiff compareImages(const Image& a, const Image& b, int far = 48) {
    ImageDiff d;
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
        d.meanChannelDiff = 255;
        d.farPixelFraction = 1;
        return d;
    }
    double sum = 0;
    size_t farPixels = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) {
            const int diff = std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        if (worst > far) {
            ++farPixels;
        }
    }
    const size_t pixels = a.rgba.size() / 4;
    d.meanChannelDiff = sum / double(a.rgba.size());
    d.farPixelFraction = pixels > 0 ? double(farPixels) / double(pixels) : 0;
    return d;
}

}  // namespace mf::testing
