#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/backend/sdl/SdlPng.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace mf {

bool savePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        log("savePng: %s", SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) {
        log("savePng: cannot write %s: %s", path.c_str(), IMG_GetError());
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace mf
