/*
 * Converts between PNG data and tightly packed RGBA rows, with an SDL surface as the step between.
 * Saving wraps the caller's pixels in a surface; decoding converts whatever format was loaded to
 * RGBA32 and copies it out.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <thread>

#include "engine/backend/sdl/SdlPng.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace mf {

namespace {

// Made before main, on the main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();

// SDL keeps an error message per thread and frees it only for threads of its own: a worker
// thread that decodes frees it when it ends.
struct SdlThreadData {
    ~SdlThreadData() {
#if SDL_VERSION_ATLEAST(2, 0, 16)
        SDL_TLSCleanup();
#endif
    }
};

}  // namespace

bool savePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    // Four bytes a pixel: a 2 by 3 picture needs at least 24. A longer buffer passes and its tail
    // is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        return false;
    }
    // The surface borrows the memory of rgba, so freeing it below leaves the vector's pixels
    // alone.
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

bool decodePng(const std::vector<uint8_t>& encoded, int& width, int& height,
               std::vector<uint8_t>& rgba) {
    if (encoded.empty()) {
        return false;
    }
    if (std::this_thread::get_id() != g_mainThread) {
        // Constructed on a worker's first decode; its destructor runs when that thread ends.
        thread_local SdlThreadData threadData;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), int(encoded.size()));
    // The 1 makes IMG_Load_RW close rw, on failure too.
    SDL_Surface* loaded = rw != nullptr ? IMG_Load_RW(rw, 1) : nullptr;
    if (loaded == nullptr) {
        return false;
    }
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (surface == nullptr) {
        return false;
    }
    // The outputs are written only from here on, so a failed decode leaves them untouched.
    width = surface->w;
    height = surface->h;
    rgba.resize(size_t(width) * size_t(height) * 4);
    SDL_LockSurface(surface);
    // Copied row by row because pitch may exceed width * 4, while the output has no padding.
    for (int y = 0; y < height; ++y) {
        std::memcpy(
            rgba.data() + size_t(y) * size_t(width) * 4,
            static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
            size_t(width) * 4);
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace mf
