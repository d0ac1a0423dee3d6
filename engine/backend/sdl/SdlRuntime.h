#pragma once

#include <memory>
#include <string>

#include "engine/backend/sdl/SdlRenderView.h"

namespace mf {

class Application;
class ScriptPlayer;
struct RuntimeOptions;

namespace sdl {

// Starts SDL (video and events; audio and game controllers when asked), SDL_image for PNG,
// SDL_ttf, and the text and sound back-ends. False (logged) when video cannot start; the
// audio and controller subsystems may fail alone and the run goes on without them. SDL stays
// up until the process ends: cached fonts and sounds must be freed against live libraries, and
// unloading the GL driver would lose its memory (and cost the next window its loading time).
// Calling it again does nothing.
// `gl` false: the process will draw in software, and the GL library is not loaded.
bool start(bool audio, bool gameControllers, bool gl = true);
bool started();

}  // namespace sdl

// Saves the frame the director's renderer drew last as a PNG. Call between drawing and
// presenting. False (logged) when the renderer cannot read back its pixels.
bool saveScreenshot(const std::string& path);
// "<dir>screenshot-<n>.png" for the first n from 1 that names no file yet.
std::string nextScreenshotPath(const std::string& dir);

// The desktop runtime: a window of the frame size, mouse, touch and keys as input, the frame
// loop at the director's frame interval on the wall clock, until the director ends. Gives the
// process exit code: 0, 1 when the game could not start, 2 for a bad script.
int runDesktop(Application& app, const RuntimeOptions& options);

// Pieces both runtimes share.
namespace runtime {

// Parses the script of the options, if any. On a bad script prints one line to standard error
// and gives false (the caller exits with 2).
bool loadScript(const RuntimeOptions& options, std::unique_ptr<ScriptPlayer>& player);
// Asks the game for its context attributes and launches it; makes a render view through the
// factory if the game did not. False when the game could not start.
bool launch(Application& app);
// Ends the running scene, drops every texture and the render view, and removes the factory,
// so that another run can start in the same process; then tells the game the run is over.
void shutdown(Application& app);

// Tells the game when the frame has changed size, once for each new size, and lets a script's
// `resize` line change it.
class FrameWatch {
public:
    explicit FrameWatch(Application& app);
    // Compares the render view's frame with the last size told and tells a new one.
    void check();
    // Script `resize` lines go to the render view, then to the game at once.
    void attach(ScriptPlayer& script);

private:
    Application& _app;
    int _width = 0;
    int _height = 0;
};

}  // namespace runtime

}  // namespace mf
