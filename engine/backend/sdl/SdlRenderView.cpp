#include "engine/backend/sdl/SdlRenderView.h"

#include <SDL2/SDL_image.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace mf {

namespace {

SDL_Renderer* makeRenderer(SDL_Window* window, const char* driver, bool vsync) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    // Batching is off by default once a driver is named; the engine relies on it.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (SDL_strcasecmp(driver, "software") == 0) {
        flags |= SDL_RENDERER_SOFTWARE;
        // The window's own framebuffer, not one drawn through a GL texture: that would load the
        // GL driver (and its memory) behind the software renderer's back.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    return SDL_CreateRenderer(window, -1, flags);
}

}  // namespace

SdlRenderView* SdlRenderView::create(const std::string& title, const SdlViewConfig& config) {
    if (config.width < 1 || config.height < 1) {
        log("SdlRenderView: bad frame size %dx%d", config.width, config.height);
        return nullptr;
    }
    Uint32 shown =
        (config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) {
        shown |= SDL_WINDOW_RESIZABLE;
    }
    if (config.fullscreen) {
        shown |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    auto makeWindow = [&](Uint32 extra) {
        return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                config.width, config.height, shown | extra);
    };
    // SDL_RENDER_DRIVER in the environment wins over the configured driver; a window for the
    // software renderer needs no GL surface (nor the GL driver it would load).
    const char* fromEnv = SDL_getenv("SDL_RENDER_DRIVER");
    const std::string driver = fromEnv != nullptr && *fromEnv != '\0' ? fromEnv : config.driver;
    const bool wantGl = driver.rfind("opengl", 0) == 0;
    SDL_Window* window = makeWindow(wantGl ? SDL_WINDOW_OPENGL : 0);
    SDL_Renderer* renderer = nullptr;
    if (window != nullptr) {
        renderer = makeRenderer(window, driver.c_str(), config.vsync);
    }
    if (renderer == nullptr) {
        log("SdlRenderView: no %s renderer (%s); using the software renderer", driver.c_str(),
            SDL_GetError());
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        window = makeWindow(0);
        if (window != nullptr) {
            renderer = makeRenderer(window, "software", config.vsync);
        }
    }
    if (window == nullptr || renderer == nullptr) {
        log("SdlRenderView: cannot open a window: %s", SDL_GetError());
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        return nullptr;
    }
    return new SdlRenderView(title, window, renderer);
}

SdlRenderView::SdlRenderView(std::string title, SDL_Window* window, SDL_Renderer* renderer)
    : _title(std::move(title)),
      _window(window),
      _sdlRenderer(renderer),
      _renderer(std::make_unique<SdlRenderer>(renderer)) {
    _renderer->setDesignSize(_designSize);
}

SdlRenderView::~SdlRenderView() {
    _renderer.reset();
    SDL_DestroyRenderer(_sdlRenderer);
    SDL_DestroyWindow(_window);
}

void SdlRenderView::setIcon(const std::string& asset) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(asset);
    SDL_Surface* icon = path.empty() ? nullptr : IMG_Load(path.c_str());
    if (icon == nullptr) {
        log("SdlRenderView: no window icon %s: %s", asset.c_str(),
            path.empty() ? "not in the asset pack" : IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(_window, icon);
    SDL_FreeSurface(icon);
}

bool SdlRenderView::setFrameSize(int width, int height) {
    if (width < 1 || height < 1) {
        return false;
    }
    if (isFullscreen()) {
        setFullscreen(false);
    }
    SDL_SetWindowSize(_window, width, height);
    _renderer->forceRedraw();
    return true;
}

void SdlRenderView::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log("SdlRenderView: cannot %s fullscreen: %s", on ? "enter" : "leave", SDL_GetError());
    }
    _renderer->forceRedraw();
}

bool SdlRenderView::isFullscreen() const {
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

Size SdlRenderView::getFrameSize() const {
    return _renderer->getFrameSize();
}

}  // namespace mf
