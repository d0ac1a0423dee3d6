/*
 * Replays a command list against the director's event dispatcher, spending at most one input step
 * per frame. beforeFrame is a small state machine: an index names the current command, a phase
 * tracks progress inside a tap or drag, and a counter holds back the next command during a wait.
 * Screenshots and state dumps are only noted there and carried out by afterFrame, so the two must
 * be called in turn around each frame. Failed commands are logged and the script goes on.
 */
#include "engine/script/ScriptPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/script/StateDump.h"

namespace mf {

// The list must not change after this, since _after points into it.
ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands) : _commands(std::move(commands)) {}

// Rounds to the nearest frame: 0.5 s gives 30, 0.01 s gives 1, and 0.008 s gives 0.
long ScriptPlayer::framesFor(double seconds) {
    return std::lround(seconds / kFrame);
}

// Keeps at most one scripted touch down. A touch still held is ended at the new point, not where
// it last was, before the new one begins.
void ScriptPlayer::press(const ScriptCommand& c, const Vec2& p) {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    if (_down) {
        log("script line %d: press while a touch is down; the old touch ends first", c.line);
        d->touchEnded(kTouchId, p);
    }
    _down = true;
    d->touchBegan(kTouchId, p);
}

void ScriptPlayer::move(const ScriptCommand& c, const Vec2& p) {
    // With no touch down, a move is the mouse passing over the window.
    if (!_down) {
        Director::getInstance()->getEventDispatcher()->mouseHover(p);
        return;
    }
    Director::getInstance()->getEventDispatcher()->touchMoved(kTouchId, p);
}

// Without the check, the dispatcher would be told of the end of a touch that never began.
void ScriptPlayer::release(const ScriptCommand& c, const Vec2& p) {
    if (!_down) {
        log("script line %d: release without a touch down, ignored", c.line);
        return;
    }
    _down = false;
    Director::getInstance()->getEventDispatcher()->touchEnded(kTouchId, p);
}

// Looks at the whole list, including commands already played.
bool ScriptPlayer::uses(ScriptCommand::Kind k) const {
    return std::any_of(_commands.begin(), _commands.end(),
                       [k](const ScriptCommand& c) { return c.kind == k; });
}

void ScriptPlayer::beforeFrame() {
    if (_finished) {
        return;
    }
    // A wait of 3 frames stores 2 in its own frame; the next two calls count down to 0 and return,
    // and the fourth call runs the next command.
    if (_waitFrames > 0) {
        --_waitFrames;
        return;
    }
    using K = ScriptCommand::Kind;
    while (_index < _commands.size()) {
        const ScriptCommand& c = _commands[_index];
        const Vec2 p1(c.x1, c.y1);
        switch (c.kind) {
            case K::Wait: {
                ++_index;
                const long frames = framesFor(c.seconds);
                if (frames > 0) {
                    _waitFrames = frames - 1;  // this frame is the first one waited
                    return;
                }
                // A wait that rounds to no frames costs none: the next command runs in this same
                // frame.
                continue;
            }
            case K::Press:
                press(c, p1);
                ++_index;
                return;
            case K::Move:
                move(c, p1);
                ++_index;
                return;
            case K::Release:
                release(c, p1);
                ++_index;
                return;
            case K::Tap:
                // The index stays on the tap until its release, so the next frame comes back here
                // with phase 1.
                if (_phase == 0) {
                    press(c, p1);
                    _phase = 1;
                } else {
                    release(c, p1);
                    _phase = 0;
                    ++_index;
                }
                return;
            case K::Drag: {
                // At least one step avoids dividing by zero and guarantees a move to the end
                // point. With 3 steps the drag takes five frames: the press, moves at 1/3, 2/3 and
                // 3/3 of the way, then the release.
                const long steps = std::max(1L, framesFor(c.seconds));
                const Vec2 p2(c.x2, c.y2);
                if (_phase == 0) {
                    press(c, p1);
                } else if (_phase <= steps) {
                    const float t = float(_phase) / float(steps);
                    move(c, p1 + (p2 - p1) * t);
                } else {
                    release(c, p2);
                    // The next tap or drag relies on finding phase 0 to start with its press.
                    _phase = 0;
                    ++_index;
                    return;
                }
                ++_phase;
                return;
            }
            case K::Key:
            case K::Button: {
                // A controller button without a role presses nothing, as on a real pad.
                if (c.key != KeyCode::Unknown) {
                    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
                    // Both halves go out in one frame, so a scripted key is never held across
                    // frames.
                    d->keyPressed(c.key);
                    d->keyReleased(c.key);
                }
                ++_index;
                return;
            }
            case K::Resize:
                if (!_resize || !_resize(c.width, c.height)) {
                    log("script line %d: the frame cannot be resized to %dx%d", c.line, c.width,
                        c.height);
                }
                ++_index;
                return;
            case K::Screenshot:
            case K::State:
                // The picture has to show the frame about to be drawn, so only a pointer is kept
                // until afterFrame.
                _after = &c;
                ++_index;
                return;
            case K::Quit:
                // Dropping the remaining commands ends the loop; the break itself leaves only the
                // switch.
                _index = _commands.size();
                break;
        }
    }
    // Out of commands (or told to quit): this is the last frame.
    _finished = true;
    // Reached once, because _finished makes later calls return at the top.
    Director::getInstance()->end();
}

void ScriptPlayer::afterFrame() {
    if (_after == nullptr) {
        return;
    }
    const ScriptCommand& c = *_after;
    // Cleared first so that the request runs once; `c` still refers to the command in the list.
    _after = nullptr;
    if (c.kind == ScriptCommand::Kind::Screenshot) {
        if (!_screenshot || !_screenshot(c.path)) {
            log("script line %d: no screenshot could be saved to %s", c.line, c.path.c_str());
        }
    } else if (!StateDump::write(c.path)) {
        log("script line %d: cannot write the state to %s", c.line, c.path.c_str());
    }
}

}  // namespace mf
