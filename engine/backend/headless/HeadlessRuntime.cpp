#include "engine/backend/headless/HeadlessRuntime.h"

#include <cstdio>
#include <cstdlib>

#include "engine/backend/headless/NullRenderer.h"
#include "engine/backend/sdl/SdlRuntime.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/Options.h"
#include "engine/script/ScriptPlayer.h"

namespace mf {

int runHeadless(Application& app, const RuntimeOptions& o) {
    std::unique_ptr<ScriptPlayer> script;
    if (!runtime::loadScript(o, script)) {
        return 2;
    }
    if (!script) {
        ScriptCommand wait;
        wait.kind = ScriptCommand::Kind::Wait;
        wait.seconds = 1.0;
        script = std::make_unique<ScriptPlayer>(std::vector<ScriptCommand>{wait});
        script->setScreenshotHandler(saveScreenshot);
    }
    // The environment wins, so a developer can watch a headless run in a real window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    const bool haveSdl = sdl::start(true, false);
    const Size frame(float(o.frameWidth), float(o.frameHeight));
    if (haveSdl) {
        SdlViewConfig config{o.frameWidth, o.frameHeight, true, false, "opengl"};
        if (script->uses(ScriptCommand::Kind::Resize)) {
            // An offscreen GL surface keeps the size it was made with; the software
            // renderer's surface follows the window.
            log("headless: the script resizes the frame; drawing in software");
            config.driver = "software";
        }
        RenderView::setFactory([config, frame](const std::string& title) -> RenderView* {
            if (SdlRenderView* v = SdlRenderView::create(title, config)) {
                return v;
            }
            log("headless: no offscreen surface; drawing nothing");
            return new NullRenderView(title, frame);
        });
    } else {
        log("headless: SDL cannot start; drawing nothing and taking no screenshots");
        RenderView::setFactory(
            [frame](const std::string& title) { return new NullRenderView(title, frame); });
    }
    if (!runtime::launch(app)) {
        runtime::shutdown(app);
        return 1;
    }
    Director* director = Director::getInstance();
    auto* view = dynamic_cast<SdlRenderView*>(director->getRenderView());
    log("headless: %dx%d, renderer %s", o.frameWidth, o.frameHeight,
        view != nullptr ? view->sdlRenderer()->driverName().c_str() : "none");

    runtime::FrameWatch frames(app);
    frames.attach(*script);
    while (!director->isEnding()) {
        if (haveSdl) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) {  // Ctrl-C
                    director->end();
                } else if (e.type == SDL_WINDOWEVENT &&
                           e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    frames.check();
                }
            }
        }
        script->beforeFrame();
        director->mainLoop(kHeadlessFrame);
        script->afterFrame();
        if (director->isEnding() && !o.screenshot.empty()) {
            saveScreenshot(o.screenshot);
        }
        if (view != nullptr) {
            view->present();
        }
    }
    runtime::shutdown(app);
    return 0;
}

}  // namespace mf
