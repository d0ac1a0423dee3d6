#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>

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
    // in the environment wins over both.
    std::string driver = "opengl";
};

// A window (not resizable) with an SDL_Renderer, the GL driver when it can be had, else the
// software one. SDL's video subsystem must be up.
class SdlRenderView : public RenderView {
public:
    // nullptr (and a log line) when no window or renderer can be made.
    static SdlRenderView* create(const std::string& title, const SdlViewConfig& config);
    ~SdlRenderView() override;

    Size getFrameSize() const override;
    Renderer* getRenderer() override { return _renderer.get(); }
    const std::string& getTitle() const override { return _title; }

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
