/*
 * Picks an SDL render driver, opens a window with it and hands both to a view that owns them. The
 * choice is settled before the window exists, because a GL window needs its own creation flag;
 * under "auto" a throwaway hidden window is opened first to ask which GL driver answers. If the
 * chosen driver yields no window or no renderer, creation starts over once with the software
 * renderer. The finished view passes drawing on to its SdlRenderer and, after a resize or a
 * fullscreen switch, tells it to draw the next frame whole.
 */
#include "engine/backend/sdl/SdlRenderView.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace mf {

bool isSoftwareRasterizer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // tolower is undefined for negative values, so each char goes through unsigned char first.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast"}) {
        if (lower.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string chooseRenderDriver(const std::string& configured, const char* fromEnv,
                               const std::function<std::string()>& probeGl, std::string& why) {
    // A variable that is set but empty counts as unset and falls through to the configured driver.
    if (fromEnv != nullptr && *fromEnv != '\0') {
        why = std::string("renderer: ") + fromEnv + ", as SDL_RENDER_DRIVER asks";
        return fromEnv;
    }
    if (configured != "auto") {
        why = "renderer: " + configured + ", as configured";
        return configured;
    }
    // An empty probe function is treated like a failed probe, so "auto" ends at software.
    const std::string gl = probeGl ? probeGl() : std::string();
    if (gl.empty()) {
        why = "renderer: software, no GL driver can be had";
        return "software";
    }
    if (isSoftwareRasterizer(gl)) {
        why = "renderer: software; the GL driver \"" + gl +
              "\" is a software rasteriser (--renderer gl or SDL_RENDER_DRIVER=opengl keeps GL)";
        return "software";
    }
    why = "renderer: opengl on \"" + gl + "\"";
    return "opengl";
}

std::string probeGlRenderer() {
    SDL_Window* window = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        return "";
    }
    std::string renderer;
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
        using GetString = const unsigned char* (*)(unsigned name);
        constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
        // Looked up at run time, so nothing here links against GL. The call works because creating
        // the context also made it current.
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* text = getString != nullptr ? getString(kGlRenderer) : nullptr;
        if (text != nullptr) {
            // Copied while the context is alive, since the text belongs to the driver.
            renderer = reinterpret_cast<const char*>(text);
        }
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    return renderer;
}

namespace {

SDL_Renderer* makeRenderer(SDL_Window* window, const char* driver, bool vsync) {
    // SDL reads these hints while it creates the renderer, so they must be set before that call.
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
    // Both attempts share the flags in `shown`; only the GL flag differs between them.
    auto makeWindow = [&](Uint32 extra) {
        return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                config.width, config.height, shown | extra);
    };
    // SDL_RENDER_DRIVER in the environment wins over the configured driver; a window for the
    // software renderer needs no GL surface (nor the GL driver it would load).
    std::string why;
    const std::string driver =
        chooseRenderDriver(config.driver, SDL_getenv("SDL_RENDER_DRIVER"), probeGlRenderer, why);
    if (config.driver == "auto") {
        log("%s", why.c_str());
    }
    // Matches at the start only: "opengl" and "opengles2" want a GL window, "software" does not.
    const bool wantGl = driver.rfind("opengl", 0) == 0;
    SDL_Window* window = makeWindow(wantGl ? SDL_WINDOW_OPENGL : 0);
    SDL_Renderer* renderer = nullptr;
    if (window != nullptr) {
        renderer = makeRenderer(window, driver.c_str(), config.vsync);
    }
    // Reached when either the window or the renderer failed. The first window is destroyed, not
    // reused, because it may carry the GL flag.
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
    // Must go before SDL_DestroyRenderer: its destructor frees the kept layer texture and clears
    // the flag shared with the textures. Those that outlive the view then leave alone the SDL
    // textures that the renderer takes with it.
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
    // SDL keeps its own copy of the icon, so the surface can be freed here.
    SDL_FreeSurface(icon);
}

bool SdlRenderView::setFrameSize(int width, int height) {
    if (width < 1 || height < 1) {
        return false;
    }
    // The size applies to the windowed state, so fullscreen is left first.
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
    // Without this, a frame equal to the last one would be skipped and the changed window left
    // undrawn.
    _renderer->forceRedraw();
}

bool SdlRenderView::isFullscreen() const {
    // The desktop fullscreen flag includes this bit, so the one test covers both kinds.
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

Size SdlRenderView::getFrameSize() const {
    return _renderer->getFrameSize();
}

}  // namespace mf
