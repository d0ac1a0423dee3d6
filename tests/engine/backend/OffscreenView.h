#pragma once

#include <cstdlib>
#include <memory>

#include "engine/backend/sdl/SdlRenderView.h"
#include "engine/backend/sdl/SdlRuntime.h"

namespace mf::test {

// A hidden offscreen window of `width` x `height` pixels whose design size is the same, with
// the renderer SDL gives first (GL when it can) or the given one. nullptr when SDL video cannot
// start here.
inline std::unique_ptr<SdlRenderView> openOffscreenView(const char* title, int width, int height,
                                                        const char* driver = "opengl") {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!sdl::start(false, false)) {
        return nullptr;
    }
    SdlViewConfig config;
    config.width = width;
    config.height = height;
    config.hidden = true;
    config.vsync = false;
    config.driver = driver;
    std::unique_ptr<SdlRenderView> view(SdlRenderView::create(title, config));
    if (view) {
        view->setDesignResolutionSize(float(width), float(height), ResolutionPolicy::ExactFit);
    }
    return view;
}

}  // namespace mf::test
