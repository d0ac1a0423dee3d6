#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/render/RenderView.h"

namespace mf {

// How the window and its renderer are made.
struct SdlViewConfig {
    int width = 1136;
    int height = 640;
    bool hidden = false;  // headless runs and tests
    bool vsync = true;
    // The render driver tried first; the software renderer is the fallback. An SDL_RENDER_DRIVER
    // in the environment wins over both. "auto" is GL unless the GL driver is a software
    // rasteriser (see chooseRenderDriver).
    std::string driver = "opengl";
    bool resizable = false;   // the desktop window; the design size follows its shape
    bool fullscreen = false;  // starts fullscreen on the desktop's own resolution
};

// True when a GL renderer string (GL_RENDERER) names a software rasteriser: llvmpipe,
// softpipe or swrast, in any case.
bool isSoftwareRasterizer(std::string_view glRenderer);

// The SDL render driver to make, and the log line that says why. `configured` is the view's
// driver, `fromEnv` SDL_RENDER_DRIVER (nullptr or "" when unset). Only for "auto" without an
// environment choice is `probeGl` called: it gives the GL renderer string ("" when GL cannot be
// had). A software GL rasteriser draws the same frames as SDL's software renderer at several
// times the CPU and memory, so "auto" picks software for it; a real GPU keeps GL.
std::string chooseRenderDriver(const std::string& configured, const char* fromEnv,
                               const std::function<std::string()>& probeGl, std::string& why);

// Opens a hidden GL context for a moment and gives its GL_RENDERER string; "" when none can be
// made. SDL's video subsystem must be up.
std::string probeGlRenderer();

// A window with an SDL_Renderer, the GL driver when it can be had, else the software one. The
// drawable is asked for in full pixels on high-DPI screens, so the frame size may be larger
// than the window's size in window units. SDL's video subsystem must be up.
class SdlRenderView : public RenderView {
public:
    // nullptr (and a log line) when no window or renderer can be made.
    static SdlRenderView* create(const std::string& title, const SdlViewConfig& config);
    ~SdlRenderView() override;

    Size getFrameSize() const override;
    Renderer* getRenderer() override { return _renderer.get(); }
    const std::string& getTitle() const override { return _title; }
    void setIcon(const std::string& asset) override;
    bool setFrameSize(int width, int height) override;
    void setFullscreen(bool on) override;
    bool isFullscreen() const override;

    SdlRenderer* sdlRenderer() const { return _renderer.get(); }
    SDL_Window* window() const { return _window; }
    void present() { _renderer->present(); }

private:
    SdlRenderView(std::string title, SDL_Window* window, SDL_Renderer* renderer);

    std::string _title;
    SDL_Window* _window;
    SDL_Renderer* _sdlRenderer;
    std::unique_ptr<SdlRenderer> _renderer;
};

}  // namespace mf
