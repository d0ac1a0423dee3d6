#include "engine/backend/headless/HeadlessRuntime.h"

#include <cstdio>
#include <cstdlib>

#include "engine/backend/headless/NullRenderer.h"
#include "engine/backend/sdl/SdlRuntime.h"
#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Options.h"
#include "engine/script/Monkey.h"
#include "engine/script/ScriptPlayer.h"

namespace mf {

int runHeadless(Application& app, const RuntimeOptions& o) {
    std::unique_ptr<ScriptPlayer> script;
    if (!runtime::loadScript(o, script)) {
        return 2;
    }
    std::unique_ptr<Monkey> monkey;
    if (o.monkey > 0) {
        if (script) {
            std::fprintf(stderr, "moonfold: --monkey and --script cannot be played together\n");
            return 2;
        }
        monkey = std::make_unique<Monkey>(o.monkey, o.seed.value_or(0));
        // Every frame that could be shown again without the walk over the scene is drawn from
        // it and compared: a change no node noted is counted (and fails the run's invariants).
        Director::getInstance()->setCheckingRest(true);
    } else if (!script) {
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
    if (haveSdl && !monkey) {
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
    } else if (monkey) {
        // Random play is about the game's logic, run as fast as it goes: nothing is drawn.
        RenderView::setFactory(
            [frame](const std::string& title) { return new NullRenderView(title, frame); });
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
    // Its frames run as fast as they can on a clock of their own: screens change in the very
    // next frame, so that a run is the same on every machine.
    director->setDecodingAhead(false);
    auto* view = dynamic_cast<SdlRenderView*>(director->getRenderView());
    log("headless: %dx%d, renderer %s", o.frameWidth, o.frameHeight,
        view != nullptr ? view->sdlRenderer()->driverName().c_str() : "none");

    runtime::FrameWatch frames(app);
    if (script) {
        frames.attach(*script);
    }
    bool interrupted = false;
    while (!director->isEnding()) {
        if (haveSdl) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) {  // Ctrl-C
                    interrupted = true;
                    director->end();
                } else if (e.type == SDL_WINDOWEVENT &&
                           e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    frames.check();
                }
            }
        }
        if (monkey) {
            monkey->beforeFrame();
        } else {
            script->beforeFrame();
        }
        director->mainLoop(kHeadlessFrame);
        if (monkey) {
            monkey->afterFrame();
            if (director->isEnding()) {
                monkey->gameEnded();
            }
        } else {
            script->afterFrame();
            // A held run outlives its script; once let go it ends.
            if (script->finished() && !interrupted) {
                if (director->isRunHeld()) {
                    director->cancelEnd();
                } else {
                    director->end();
                }
            }
        }
        if (director->isEnding() && !o.screenshot.empty()) {
            saveScreenshot(o.screenshot);
        }
        if (view != nullptr) {
            view->present();
        }
    }
    const int exitCode = director->exitCode();
    runtime::shutdown(app);
    if (monkey) {
        if (!monkey->failure().empty()) {
            std::fprintf(stderr, "%s\n", monkey->failure().c_str());
            return 3;
        }
        std::printf("monkey: seed %u, %ld events, every invariant held\n", o.seed.value_or(0),
                    monkey->eventsSent());
    }
    return exitCode;
}

}  // namespace mf
