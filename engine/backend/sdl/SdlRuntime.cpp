#include "engine/backend/sdl/SdlRuntime.h"
#include "engine/backend/sdl/SdlPng.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/backend/sdl/GlProbe.h"
#include "engine/backend/sdl/SdlInstall.h"
#include "engine/base/Application.h"
#include "engine/base/Clock.h"
#include "engine/base/LargeBlocks.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Keys.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Options.h"
#include "engine/render/TextureCache.h"
#include "engine/script/ScriptPlayer.h"
#include "engine/script/StateDump.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace mf {

namespace sdl {

namespace {
bool g_started = false;

void* sdlCalloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        return nullptr;
    }
    return blocks::allocate(count * size, true);
}

void installSdlMemory() {
    // SDL's large blocks (a texture's pixels in software) are freed and made again through the
    // large blocks' spares, off the main thread where they can be. A block SDL took before this
    // is the C library's, and goes back to it.
    SDL_SetMemoryFunctions([](size_t bytes) { return blocks::allocate(bytes, false); }, sdlCalloc,
                           blocks::reallocate, blocks::release);
}
}  // namespace

bool start(bool audio, bool gameControllers, bool gl) {
    if (!g_started) {
        installSdlMemory();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            log("SDL: cannot start video: %s", SDL_GetError());
            return false;
        }
        // Loaded once for the process, so that closing the last window does not unload the GL
        // driver. Not when the caller or the environment asks for the software renderer: the GL
        // driver would cost its memory for nothing.
        const char* driver = SDL_getenv("SDL_RENDER_DRIVER");
        const bool softwareOnly = driver != nullptr && SDL_strcasecmp(driver, "software") == 0;
        if (gl && !softwareOnly && SDL_GL_LoadLibrary(nullptr) != 0) {
            log("SDL: no GL library (%s); drawing in software", SDL_GetError());
        }
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
            log("SDL_image: no PNG support: %s", IMG_GetError());
        }
        if (TTF_Init() != 0) {
            log("SDL_ttf: cannot start: %s", TTF_GetError());
        }
        installSdlTextRasterizer();
        installSdlAudio();
        g_started = true;
    }
    if (audio && SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("SDL: no audio (%s); the game stays silent", SDL_GetError());
    }
    if (gameControllers && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 &&
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log("SDL: no game controllers (%s)", SDL_GetError());
    }
    return true;
}

bool started() {
    return g_started;
}

}  // namespace sdl

bool saveScreenshot(const std::string& path) {
    Renderer* r = Director::getInstance()->getRenderer();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (r == nullptr || !r->readPixels(rgba, w, h)) {
        log("screenshot: this renderer cannot read back its pixels; %s not written", path.c_str());
        return false;
    }
    if (!savePng(path, rgba, w, h)) {
        return false;
    }
    log("screenshot: saved %s (%dx%d)", path.c_str(), w, h);
    return true;
}

std::string nextScreenshotPath(const std::string& dir) {
    std::string base = dir;
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    for (int n = 1;; ++n) {
        std::string p = base + "screenshot-" + std::to_string(n) + ".png";
        std::error_code ec;
        if (!std::filesystem::exists(p, ec)) {
            return p;
        }
    }
}

namespace runtime {

bool loadScript(const RuntimeOptions& options, std::unique_ptr<ScriptPlayer>& player) {
    player.reset();
    if (options.script.empty()) {
        return true;
    }
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!mf::loadScript(options.script, commands, error)) {
        std::fprintf(stderr, "moonfold: %s\n", error.c_str());
        return false;
    }
    player = std::make_unique<ScriptPlayer>(std::move(commands));
    player->setScreenshotHandler(saveScreenshot);
    return true;
}

bool launch(Application& app) {
    StateDump::startRun();
    app.initGLContextAttrs();
    if (!app.applicationDidFinishLaunching()) {
        log("the game could not start");
        return false;
    }
    Director* director = Director::getInstance();
    if (director->getRenderView() == nullptr) {
        RenderView* view = RenderView::create("Moonfold");
        if (view == nullptr) {
            log("no render view could be made");
            return false;
        }
        director->setRenderView(view);
    }
    return true;
}

void shutdown(Application& app) {
    Director* director = Director::getInstance();
    director->reset();
    director->getTextureCache()->removeAllTextures();
    director->setRenderView(nullptr);
    RenderView::setFactory(nullptr);
    // After the scenes ended: their last writes (the map's scroll position) are in by now.
    app.applicationWillTerminate();
}

FrameWatch::FrameWatch(Application& app) : _app(app) {
    if (RenderView* view = Director::getInstance()->getRenderView()) {
        const Size f = view->getFrameSize();
        _width = int(f.width);
        _height = int(f.height);
    }
}

void FrameWatch::check() {
    RenderView* view = Director::getInstance()->getRenderView();
    if (view == nullptr) {
        return;
    }
    const Size f = view->getFrameSize();
    const int w = int(f.width), h = int(f.height);
    if (w < 1 || h < 1 || (w == _width && h == _height)) {
        return;
    }
    _width = w;
    _height = h;
    log("frame: %dx%d", w, h);
    _app.applicationDidChangeFrameSize(w, h);
}

void FrameWatch::attach(ScriptPlayer& script) {
    script.setResizeHandler([this](int width, int height) {
        RenderView* view = Director::getInstance()->getRenderView();
        if (view == nullptr || !view->setFrameSize(width, height)) {
            return false;
        }
        check();
        return true;
    });
}

}  // namespace runtime

namespace {

// Turns SDL's events into the engine's: touches in design coordinates, the back key, the
// window going to the background and back, its size and fullscreen state.
class DesktopInput {
public:
    DesktopInput(Application& app, SdlRenderView& view) : _app(app), _view(view), _frames(app) {
        SDL_GetWindowSize(_view.window(), &_windowed.width, &_windowed.height);
    }

    // The game is in the background (minimised or without focus): no frames run.
    bool inBackground() const { return _minimised || _unfocused; }

    // Handles every pending event; gives true when a screenshot was asked for (F12).
    bool poll() {
        bool shot = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            shot |= handle(e);
        }
        return shot;
    }

    ~DesktopInput() {
        for (auto& [id, c] : _controllers) {
            SDL_GameControllerClose(c);
        }
    }

private:
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // A point in window coordinates to design units.
    Vec2 fromWindow(float wx, float wy) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(_view.window(), &ww, &wh);
        const Size f = _view.getFrameSize();
        const float px = ww > 0 ? wx * f.width / float(ww) : wx;
        const float py = wh > 0 ? wy * f.height / float(wh) : wy;
        return _view.frameToDesign(px, py);
    }

    Vec2 fromFinger(float nx, float ny) {
        const Size f = _view.getFrameSize();
        return _view.frameToDesign(nx * f.width, ny * f.height);
    }

    int fingerId(SDL_FingerID f, bool make) {
        auto it = _fingers.find(f);
        if (it != _fingers.end()) {
            return it->second;
        }
        if (!make) {
            return -1;
        }
        const int id = _nextFinger++;
        _fingers[f] = id;
        return id;
    }

    void key(KeyCode k, bool pressed) {
        if (k == KeyCode::Unknown) {
            return;
        }
        if (pressed) {
            dispatcher()->keyPressed(k);
        } else {
            dispatcher()->keyReleased(k);
        }
    }

    // The left stick acts as the d-pad: a push past the threshold presses the direction's
    // key, and easing back under the lower one releases it, so a stick resting near the
    // threshold does not flicker.
    void stick(SDL_JoystickID pad, Uint8 axis, Sint16 value) {
        if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) {
            return;
        }
        constexpr int kPush = 16000;
        constexpr int kRest = 8000;
        const bool x = axis == SDL_CONTROLLER_AXIS_LEFTX;
        KeyCode& held = x ? _stickX[pad] : _stickY[pad];
        KeyCode want = held;
        if (value > kPush) {
            want = x ? KeyCode::Right : KeyCode::Down;
        } else if (value < -kPush) {
            want = x ? KeyCode::Left : KeyCode::Up;
        } else if (value > -kRest && value < kRest) {
            want = KeyCode::Unknown;
        }
        if (want != held) {
            key(held, false);
            held = want;
            key(held, true);
        }
    }

    void toggleFullscreen() {
        const bool on = !_view.isFullscreen();
        _view.setFullscreen(on);
        _app.windowStateChanged(WindowState{_windowed.width, _windowed.height, on});
    }

    void window(Uint8 event) {
        switch (event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
                // The window's content may be gone: draw the next frame even if it repeats
                // the last one.
                _view.sdlRenderer()->forceRedraw();
                _exposed = true;
                break;
            default:
                break;
        }
        if (event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            _frames.check();
            const bool fullscreen = _view.isFullscreen();
            const Uint32 flags = SDL_GetWindowFlags(_view.window());
            // The size to come back to: neither the fullscreen nor the maximised one.
            if (!fullscreen && (flags & SDL_WINDOW_MAXIMIZED) == 0) {
                SDL_GetWindowSize(_view.window(), &_windowed.width, &_windowed.height);
            }
            _app.windowStateChanged(WindowState{_windowed.width, _windowed.height, fullscreen});
        }
        const bool wasBackground = inBackground();
        if (event == SDL_WINDOWEVENT_MINIMIZED) {
            _minimised = true;
        } else if (event == SDL_WINDOWEVENT_RESTORED || event == SDL_WINDOWEVENT_MAXIMIZED) {
            _minimised = false;
        } else if (event == SDL_WINDOWEVENT_FOCUS_LOST) {
            _unfocused = true;
        } else if (event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            _unfocused = false;
        } else if (event == SDL_WINDOWEVENT_LEAVE) {
            dispatcher()->mouseHover(std::nullopt);
        }
        if (!wasBackground && inBackground()) {
            _mouseDown = false;
            _fingers.clear();
            dispatcher()->cancelAllTouches();
            _app.applicationDidEnterBackground();
        } else if (wasBackground && !inBackground()) {
            _app.applicationWillEnterForeground();
        }
    }

public:
    // True once after the window was uncovered or changed: a stopped game draws its last
    // picture again then.
    bool takeExposed() {
        const bool e = _exposed;
        _exposed = false;
        return e;
    }

private:
    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                Director::getInstance()->end();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    _mouseDown = true;
                    dispatcher()->touchBegan(0, fromWindow(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (_mouseDown && e.motion.which != SDL_TOUCH_MOUSEID) {
                    dispatcher()->touchMoved(0, fromWindow(float(e.motion.x), float(e.motion.y)));
                } else if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    dispatcher()->mouseHover(fromWindow(float(e.motion.x), float(e.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (_mouseDown && e.button.button == SDL_BUTTON_LEFT &&
                    e.button.which != SDL_TOUCH_MOUSEID) {
                    _mouseDown = false;
                    dispatcher()->touchEnded(0, fromWindow(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_FINGERDOWN:
                dispatcher()->touchBegan(fingerId(e.tfinger.fingerId, true),
                                         fromFinger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION: {
                const int id = fingerId(e.tfinger.fingerId, false);
                if (id >= 0) {
                    dispatcher()->touchMoved(id, fromFinger(e.tfinger.x, e.tfinger.y));
                }
                break;
            }
            case SDL_FINGERUP: {
                const int id = fingerId(e.tfinger.fingerId, false);
                if (id >= 0) {
                    dispatcher()->touchEnded(id, fromFinger(e.tfinger.x, e.tfinger.y));
                    _fingers.erase(e.tfinger.fingerId);
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat != 0) {
                    break;
                }
                const SDL_Keycode k = e.key.keysym.sym;
                const bool down = e.type == SDL_KEYDOWN;
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                if (down && (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER)))) {
                    toggleFullscreen();
                } else if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) {
                    key(KeyCode::Back, down);
                } else if (k == SDLK_F12) {
                    if (down) {
                        return true;
                    }
                } else if (const KeyCode code = keyFromName(SDL_GetKeyName(k));
                           code != KeyCode::Unknown) {
                    // The keys the game knows, by the same names a script gives them.
                    if (down) {
                        dispatcher()->keyPressed(code);
                    } else {
                        dispatcher()->keyReleased(code);
                    }
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                    _controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = _controllers.find(e.cdevice.which);
                if (it != _controllers.end()) {
                    SDL_GameControllerClose(it->second);
                    _controllers.erase(it);
                }
                // A direction held on the stick of a pad that is gone ends with it.
                stick(e.cdevice.which, SDL_CONTROLLER_AXIS_LEFTX, 0);
                stick(e.cdevice.which, SDL_CONTROLLER_AXIS_LEFTY, 0);
                _stickX.erase(e.cdevice.which);
                _stickY.erase(e.cdevice.which);
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                const char* name = SDL_GameControllerGetStringForButton(
                    SDL_GameControllerButton(e.cbutton.button));
                if (name != nullptr) {
                    key(keyForControllerButton(name), e.type == SDL_CONTROLLERBUTTONDOWN);
                }
                break;
            }
            case SDL_CONTROLLERAXISMOTION:
                stick(e.caxis.which, e.caxis.axis, e.caxis.value);
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                _view.sdlRenderer()->forceRedraw();
                break;
            case SDL_WINDOWEVENT:
                window(e.window.event);
                break;
            default:
                break;
        }
        return false;
    }

    Application& _app;
    SdlRenderView& _view;
    runtime::FrameWatch _frames;
    WindowState _windowed;  // width and height only
    bool _mouseDown = false;
    bool _minimised = false;
    bool _unfocused = false;
    bool _exposed = false;
    std::map<SDL_FingerID, int> _fingers;
    int _nextFinger = 1;  // 0 is the mouse
    std::map<SDL_JoystickID, SDL_GameController*> _controllers;
    std::map<SDL_JoystickID, KeyCode> _stickX, _stickY;  // the direction each stick holds
};

#ifdef __EMSCRIPTEN__
// The page: WebGL is OpenGL ES 2, so there is no driver to choose, and the canvas keeps the
// frame the page asked for (the page scales it to fit the window).
std::string chooseDriver(const RuntimeOptions&, GlProbe&) {
    return "opengles2";
}

void placeWindow(Application&, const RuntimeOptions&, SdlViewConfig&) {}
#else
// Opens the window as the player left it last time, within the desktop's usable area.
void restoreWindow(Application& app, SdlViewConfig& config) {
    const std::optional<WindowState> saved = app.savedWindowState();
    if (!saved) {
        return;
    }
    int w = saved->width, h = saved->height;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        w = std::min(w, usable.w);
        h = std::min(h, usable.h);
    }
    if (w >= 1 && h >= 1) {
        config.width = w;
        config.height = h;
    }
    config.fullscreen = saved->fullscreen;
}

// The render driver is settled before SDL starts: drawing in software, the GL library is never
// loaded. The probe lives for the run: at its end it lets the child finish the cache file.
std::string chooseDriver(const RuntimeOptions& o, GlProbe& probe) {
    const char* driverFromEnv = SDL_getenv("SDL_RENDER_DRIVER");
    if (o.renderer == "auto" && (driverFromEnv == nullptr || *driverFromEnv == '\0')) {
        std::string dir = FileUtils::getInstance()->getWritablePath();
        if (!dir.empty() && dir.back() != '/') {
            dir += '/';
        }
        probe.start(dir + "renderer-probe.txt");
    }
    std::string why;
    std::string driver = chooseRenderDriver(
        o.renderer, driverFromEnv, [&probe] { return probe.renderer(); }, why);
    log("%s%s", why.c_str(), probe.fromCache() ? " (as the last run found)" : "");
    return driver;
}

void placeWindow(Application& app, const RuntimeOptions& o, SdlViewConfig& config) {
    config.resizable = true;
    if (!o.frameSet) {
        restoreWindow(app, config);
    }
}
#endif

// One frame at a time of the desktop loop, so that a host that owns the loop (the browser
// calls back once per display frame) can run the same frames as the blocking loop below.
class DesktopLoop {
public:
    DesktopLoop(Application& app, SdlRenderView& view, const RuntimeOptions& o, double startTime)
        : _app(app),
          _input(app, view),
          _view(view),
          _scriptFrames(app),
          _screenshot(o.screenshot),
          _startTime(startTime),
          _screenshotDone(o.screenshot.empty()),
          _last(clock::monotonic()) {}

    void setScript(std::unique_ptr<ScriptPlayer> script) {
        _script = std::move(script);
        if (_script) {
            _scriptFrames.attach(*_script);
        }
        if (_script || !_screenshotDone) {
            Director::getInstance()->setDecodingAhead(false);
        }
    }

    // Runs one frame; false once the director has ended.
    bool step() {
        Director* director = Director::getInstance();
        const double frameStart = clock::monotonic();
        const bool f12 = _input.poll();
        if (director->isEnding()) {
            return false;
        }
        if (!director->isAnimating()) {
            // In the background: wait for the window to come back without spinning. A window
            // still in sight (it only lost the focus) shows its last picture again when it is
            // uncovered; no time passes for the game.
            if (_input.takeExposed()) {
                director->drawScene();
                _view.present();
            }
            waitInBackground();
            _last = clock::monotonic();
            return true;
        }
        _input.takeExposed();
        const double now = clock::monotonic();
        const float dt = float(std::clamp(now - _last, 0.0, 0.1));
        _last = now;
        if (_script) {
            _script->beforeFrame();
        }
        director->mainLoop(dt);
        if (_script) {
            _script->afterFrame();
        }
        if (f12) {
            saveScreenshot(nextScreenshotPath(FileUtils::getInstance()->getWritablePath()));
        }
        if (!_screenshotDone && now - _startTime >= 1.0 && director->getTotalFrames() > 1) {
            saveScreenshot(_screenshot);
            _screenshotDone = true;
        }
        _view.present();
        if (!_firstShown) {
            _firstShown = true;
            // The monotonic clock's own reading lets a program that started this one measure
            // from its exec (this run's clock starts only in main).
            log("desktop: first frame shown after %.0f ms (monotonic clock %.6f s)",
                (clock::monotonic() - _startTime) * 1000.0,
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count());
        }
        sleepOutFrame(director->getAnimationInterval() - (clock::monotonic() - frameStart));
        return !director->isEnding();
    }

    void finish() {
        const SdlRenderer* r = _view.sdlRenderer();
        log("desktop: %llu frames drawn (%llu only where they changed), %llu repeats not drawn "
            "(%llu of them not walked either); %zu textures of %.1f MiB",
            static_cast<unsigned long long>(r->submittedFrames()),
            static_cast<unsigned long long>(r->partialFrames()),
            static_cast<unsigned long long>(r->skippedFrames()),
            static_cast<unsigned long long>(r->repeatedFrames()), SdlTexture::liveCount(),
            double(SdlTexture::liveBytes()) / double(1 << 20));
        // The large ones by name, for reading a memory measurement.
        SdlTexture::forEachLive([](const SdlTexture& t) {
            const size_t bytes = t.pixelBytes();
            if (bytes >= kReportedTextureBytes) {
                log("desktop: texture %s %dx%d, %.2f MiB", t.getPath().c_str(), t.getPixelsWide(),
                    t.getPixelsHigh(), double(bytes) / double(1 << 20));
            }
        });
        runtime::shutdown(_app);
    }

private:
    static constexpr size_t kReportedTextureBytes = size_t(256) << 10;
#ifdef __EMSCRIPTEN__
    // The browser calls the next frame when the display wants one, and stops calling while
    // the page is hidden: nothing to wait for here.
    static void waitInBackground() {}
    static void sleepOutFrame(double) {}
#else
    static void waitInBackground() {
        SDL_WaitEventTimeout(nullptr, 100);
    }
    // With vsync the present waited already; otherwise sleep out the frame interval.
    static void sleepOutFrame(double left) {
        if (left > 0.001) {
            SDL_Delay(Uint32(left * 1000.0));
        }
    }
#endif

    Application& _app;
    DesktopInput _input;
    SdlRenderView& _view;
    runtime::FrameWatch _scriptFrames;
    std::unique_ptr<ScriptPlayer> _script;
    std::string _screenshot;
    double _startTime;
    bool _screenshotDone;
    bool _firstShown = false;
    double _last;
};

#ifdef __EMSCRIPTEN__
void browserFrame(void* arg) {
    auto* loop = static_cast<DesktopLoop*>(arg);
    if (!loop->step()) {
        emscripten_cancel_main_loop();
        loop->finish();
        delete loop;
        // The page saves the store a last time and says that the game has ended.
        EM_ASM({
            if (Module["moonfoldEnded"])
                Module["moonfoldEnded"]();
        });
    }
}
#endif

}  // namespace

int runDesktop(Application& app, const RuntimeOptions& o) {
    const double startTime = clock::monotonic();
    // The first screen's pictures are decoded while SDL starts and the window opens. SDL_image
    // starts here, before any thread of ours decodes with it.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        cache->setDecoder(decodePng);
        cache->prefetch(app.firstPictures());
    }
    std::unique_ptr<ScriptPlayer> script;
    if (!runtime::loadScript(o, script)) {
        return 2;
    }
    GlProbe probe;
    const std::string driver = chooseDriver(o, probe);
    if (!sdl::start(true, true, driver.rfind("opengl", 0) == 0)) {
        std::fprintf(stderr, "moonfold: no window can be opened: %s\n", SDL_GetError());
        return 1;
    }
    SdlViewConfig config{o.frameWidth, o.frameHeight, false, true, driver};
    placeWindow(app, o, config);
    RenderView::setFactory(
        [config](const std::string& title) { return SdlRenderView::create(title, config); });
    if (!runtime::launch(app)) {
        runtime::shutdown(app);
        return 1;
    }
    Director* director = Director::getInstance();
    auto* view = dynamic_cast<SdlRenderView*>(director->getRenderView());
    if (view == nullptr) {
        log("the render view is not a window; nothing to show");
        runtime::shutdown(app);
        return 1;
    }
    log("desktop: %dx%d, renderer %s", o.frameWidth, o.frameHeight,
        view->sdlRenderer()->driverName().c_str());

    auto loop = std::make_unique<DesktopLoop>(app, *view, o, startTime);
    loop->setScript(std::move(script));
#ifdef __EMSCRIPTEN__
    // The page owns the loop: the frames run from the browser's animation callback, and this
    // call does not return (the loop outlives it and deletes itself when the director ends).
    emscripten_set_main_loop_arg(browserFrame, loop.release(), 0, 1);
#else
    while (loop->step()) {
    }
    loop->finish();
#endif
    return 0;
}

}  // namespace mf
