/*
 * Runs the real desktop loop on an offscreen SDL window and checks what the engine hands to the
 * game. The scene pushes one batch of SDL events per frame, the loop translates them, and the
 * app's listeners and lifecycle overrides write a text line for what arrives. The tests then
 * compare those lines in order. A run ends with a quit event appended after the test's own
 * batches, so the app has to be filled before it is run.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/headless/RunMain.h"
#include "engine/base/Application.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderView.h"
#include "engine/scene/Scene.h"

namespace mf {
namespace {

namespace fs = std::filesystem;

// SDL copies the event into its queue, so passing a local one is fine.
void push(SDL_Event e) {
    SDL_PushEvent(&e);
}
// Positions are window pixels with y from the top. Motion and button events keep theirs in
// different union members, hence the branch. Motion reports the left button as held in every case,
// so its state alone does not tell a drag from a stray move.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}
// Finger positions are fractions of the window, not pixels: x = 0.5 is the middle of its width.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}
SDL_Event button(Uint32 type, Uint8 b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = b;
    return e;
}
SDL_Event axis(Uint8 a, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = a;
    e.caxis.value = value;
    return e;
}
SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// A game whose scene feeds SDL events to the desktop loop, one batch per frame, and records
// what reaches the engine.
class DesktopApp : public Application {
public:
    std::vector<std::function<void()>> perFrame;
    std::vector<std::string> seen;

    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        d->setRenderView(RenderView::create("desktop test"));
        d->getRenderView()->setDesignResolutionSize(1136, 640, ResolutionPolicy::ExactFit);
        Scene* scene = Scene::create();
        auto* touches = EventListenerTouchOneByOne::create();
        auto note = [this](const char* what) {
            return [this, what](Touch* t) {
                char line[96];
                std::snprintf(line, sizeof line, "%s %d %.0f %.0f", what, t->getId(),
                              t->getLocation().x, t->getLocation().y);
                seen.emplace_back(line);
            };
        };
        touches->onTouchBegan = [n = note("began")](Touch* t) {
            n(t);
            return true;
        };
        touches->onTouchMoved = note("moved");
        touches->onTouchEnded = note("ended");
        touches->onTouchCancelled = note("cancelled");
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
        auto* keys = EventListenerKeyboard::create();
        auto keyName = [](KeyCode k) {
            const std::pair<KeyCode, const char*> names[] = {
                {KeyCode::Back, "back"}, {KeyCode::Enter, "enter"}, {KeyCode::Left, "left"},
                {KeyCode::Up, "up"},     {KeyCode::Down, "down"},   {KeyCode('D'), "d"},
                {KeyCode('Z'), "z"}};
            for (const auto& [code, name] : names) {
                if (k == code) {
                    return std::string(name);
                }
            }
            // A key without a name is logged by number, so an unexpected one shows up in the
            // comparison instead of getting lost.
            return "key " + std::to_string(int(k));
        };
        keys->onKeyPressed = [this, keyName](KeyCode k) { seen.push_back(keyName(k) + " down"); };
        keys->onKeyReleased = [this, keyName](KeyCode k) { seen.push_back(keyName(k) + " up"); };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
        scene->schedule(
            [this](float) {
                // Frames past the end of the list feed nothing, which lets the loop run on until
                // it has handled the quit event.
                if (_frame < perFrame.size()) {
                    perFrame[_frame]();
                }
                ++_frame;
            },
            0, "feed");
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        seen.push_back("background");
        Director::getInstance()->stopAnimation();
        // Queued from here so that coming back does not depend on the scene's feed, which is
        // driven by frames.
        for (Uint8 e : comeBack) {
            push(window(e));
        }
    }
    void applicationDidChangeFrameSize(int w, int h) override {
        seen.push_back("frame " + std::to_string(w) + "x" + std::to_string(h));
    }
    void applicationWillTerminate() override { seen.push_back("terminate"); }
    void windowStateChanged(const WindowState& s) override {
        seen.push_back("window " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                       (s.fullscreen ? " fullscreen" : ""));
    }
    // What brings the window back once it went to the background.
    std::vector<Uint8> comeBack = {SDL_WINDOWEVENT_RESTORED};
    // Whether the run must leave screenshot-1.png in its data folder; false checks that there is
    // none.
    bool expectScreenshot = false;
    void applicationWillEnterForeground() override {
        seen.push_back("foreground");
        Director::getInstance()->startAnimation();
    }

private:
    size_t _frame = 0;
};

// Runs the desktop loop on `app` in a 568x320 window with a data folder of its own, after its
// frames with a last one that closes the window.
void runUntilClosed(DesktopApp& app, const std::string& name) {
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const fs::path dir = fs::path(::testing::TempDir()) / (name + std::to_string(getpid()));
    // A screenshot left by an earlier run with the same process id would otherwise pass for one of
    // this run.
    fs::remove_all(dir);
    // The run uses a data folder that is deleted below, so the old path has to be put back for
    // later tests.
    const std::string previousWritable = FileUtils::getInstance()->getWritablePath();
    // This changes the caller's app, and `_frame` is not reset either, so an app serves for one
    // run.
    app.perFrame.push_back([] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        push(quit);
    });
    // A named string, because argv keeps a pointer to its characters.
    const std::string data = dir.string();
    const char* argv[] = {"moonfold", "--frame", "568x320", "--data-dir", data.c_str()};
    OptionParser parser;
    EXPECT_EQ(runMain(5, argv, app, parser), 0);
    // Comparing with the flag catches a missing screenshot as well as an unwanted one.
    EXPECT_TRUE(fs::exists(dir / "screenshot-1.png") == app.expectScreenshot);  // F12
    FileUtils::getInstance()->setWritablePath(previousWritable);
    fs::remove_all(dir);
}

TEST(DesktopRun, SdlEventsBecomeTouchesKeysAndLifecycleCalls) {
    DesktopApp app;
    app.perFrame = {
        // The frame is half the design size: window pixels double, and y turns upward.
        [] {
            // (100, 50) doubles to (200, 100), and turning y gives 640 - 100 = 540: "began 0 200
            // 540".
            push(mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
            push(mouse(SDL_MOUSEMOTION, 200, 100));
            push(mouse(SDL_MOUSEBUTTONUP, 300, 150));
            push(mouse(SDL_MOUSEMOTION, 10, 10));  // no button down: no touch
        },
        [] {
            // Fractions scale straight to the design size: 0.5 * 1136 = 568, and 640 - 0.25 * 640
            // = 480. SDL's id 77 reaches the game as touch 1.
            push(finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
            push(finger(SDL_FINGERMOTION, 77, 0.75f, 0.5f));
            push(finger(SDL_FINGERUP, 77, 1.0f, 1.0f));
        },
        [] {
            // Escape, the system back key and backspace all arrive as back, hence three equal
            // pairs in the expected lines.
            for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK, SDLK_BACKSPACE, SDLK_LEFT, SDLK_z}) {
                push(key(SDL_KEYDOWN, k));
                push(key(SDL_KEYUP, k));
            }
            // Makes the screenshot and is not passed on: the expected lines have no key for it.
            push(key(SDL_KEYDOWN, SDLK_F12));
        },
        [] {
            // Controller buttons act as the keys of their roles; the stick as the d-pad,
            // pressing once past its threshold and releasing once back near the middle.
            for (Uint8 b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                            SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
                            SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_GUIDE}) {
                // A gives enter, B back, X the D key and Y the Z key; the guide button has no role
                // and leaves no line.
                push(button(SDL_CONTROLLERBUTTONDOWN, b));
                push(button(SDL_CONTROLLERBUTTONUP, b));
            }
            // 20000 presses down, 30000 and 12000 keep it held, and 2000 releases it. Then -20000
            // presses up and 0 releases it. Six values thus give four lines.
            for (Sint16 v : {20000, 30000, 12000, 2000, -20000, 0}) {
                push(axis(SDL_CONTROLLER_AXIS_LEFTY, v));
            }
            push(axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000));  // no role
        },
        [] {
            // The top left corner of the window is (0, 640) in design points. No release follows,
            // so the cancel is what ends this touch.
            push(mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
            push(window(SDL_WINDOWEVENT_MINIMIZED));  // cancels the touch in progress
        },
    };
    app.expectScreenshot = true;
    runUntilClosed(app, "desktop-run-");

    const std::vector<std::string> expected = {
        "began 0 200 540", "moved 0 400 440",
        "ended 0 600 340", "began 1 568 480",
        "moved 1 852 320", "ended 1 1136 0",
        "back down",       "back up",
        "back down",       "back up",
        "back down",       "back up",
        "left down",       "left up",
        "z down",          "z up",
        "enter down",      "enter up",
        "back down",       "back up",
        "d down",          "d up",
        "z down",          "z up",
        "up down",         "up up",
        "down down",       "down up",
        "up down",         "up up",
        "began 0 0 640",   "cancelled 0 0 640",
        "background",      "foreground",
        "terminate",
    };
    // The whole list is compared, so an extra call fails the test just as a missing one does.
    EXPECT_EQ(app.seen, expected);
}

TEST(DesktopRun, FocusSizeAndFullscreenReachTheGame) {
    DesktopApp app;
    // Back only once both are over: minimised and without the focus.
    app.comeBack = {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED};
    app.perFrame = {
        [] {
            // Two reasons to leave in one batch, yet a single "background" is expected, and a
            // single "foreground" after both have been undone.
            push(window(SDL_WINDOWEVENT_FOCUS_LOST));
            push(window(SDL_WINDOWEVENT_MINIMIZED));
        },
        [] { EXPECT_TRUE(Director::getInstance()->getRenderView()->setFrameSize(700, 400)); },
        [] {
            // F11 switches to fullscreen on the press; no release is sent.
            SDL_Event f11 = key(SDL_KEYDOWN, SDLK_F11);
            push(f11);
        },
    };
    runUntilClosed(app, "desktop-window-");

    // Guards the indexing below. The last line is looked up from the end, so others may stand
    // between the fullscreen one and "terminate".
    ASSERT_GE(app.seen.size(), 6u);
    EXPECT_EQ(app.seen[0], "background");
    EXPECT_EQ(app.seen[1], "foreground");
    EXPECT_EQ(app.seen[2], "frame 700x400");
    EXPECT_EQ(app.seen[3], "window 700x400");
    // Fullscreen keeps the size to come back to.
    EXPECT_EQ(app.seen[4], "window 700x400 fullscreen");
    EXPECT_EQ(app.seen.back(), "terminate");
}

}  // namespace
}  // namespace mf
