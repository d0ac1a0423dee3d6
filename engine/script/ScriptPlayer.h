#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/script/Script.h"

namespace mf {

// Plays a parsed script, one frame at a time. The runtime calls `beforeFrame` before each
// frame's update (input is handed to the event dispatcher then) and `afterFrame` once the
// frame is drawn (screenshots and state dumps show that frame).
//
// Timing: `wait S` lets round(S * 60) frames pass; `press`, `move`, `release`, `key`, `button`,
// `resize`, `screenshot` and `state` each take one frame; `tap` presses in one frame and releases
// in the next; `drag` presses, moves over the frames of its seconds (at least one) and releases in
// the frame after. `quit`, or the end of the script, ends the director after that frame.
class ScriptPlayer {
public:
    // Frames of this length (seconds) count the waits.
    static constexpr double kFrame = 1.0 / 60.0;
    // The touch id scripted input uses (the mouse's).
    static constexpr int kTouchId = 0;

    explicit ScriptPlayer(std::vector<ScriptCommand> commands);

    // Saves the current frame to a PNG; the runtime provides it. False when it could not.
    using ScreenshotHandler = std::function<bool(const std::string& path)>;
    void setScreenshotHandler(ScreenshotHandler h) { _screenshot = std::move(h); }
    // Changes the frame to `width` x `height` pixels; the runtime provides it. False when the
    // frame cannot change (the script goes on, with a log line).
    using ResizeHandler = std::function<bool(int width, int height)>;
    void setResizeHandler(ResizeHandler h) { _resize = std::move(h); }

    void beforeFrame();
    void afterFrame();
    // Whether any line of the script is of kind `k`.
    bool uses(ScriptCommand::Kind k) const;
    // True once every command has run.
    bool finished() const { return _finished; }

private:
    void press(const ScriptCommand& c, const Vec2& p);
    void move(const ScriptCommand& c, const Vec2& p);
    void release(const ScriptCommand& c, const Vec2& p);
    static long framesFor(double seconds);

    std::vector<ScriptCommand> _commands;
    size_t _index = 0;
    long _waitFrames = 0;
    long _phase = 0;  // step within a tap or drag
    bool _down = false;
    bool _finished = false;
    const ScriptCommand* _after = nullptr;  // to run once this frame is drawn
    ScreenshotHandler _screenshot;
    ResizeHandler _resize;
};

}  // namespace mf
