/*
 * Drives the game with random input from a seeded generator and stops at the first broken check.
 * Before a frame it carries on a half-done tap or drag, then sits out a pause, and only then draws
 * a new event; after the frame it runs the registered invariants. Checks, extra targets, the
 * restart and the focus live in one registry shared by the process, apart from the run's own
 * state. A failure and a used-up event count both mark the run finished and end the director.
 */
#include "engine/script/Monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace mf {

namespace {

// One finger serves for all touches, because _step lets no new gesture start before the last is
// released.
constexpr int kTouchId = 0;

struct Registry {
    std::vector<std::pair<std::string, Monkey::Invariant>> invariants;
    std::vector<Monkey::TargetSource> sources;
    std::vector<std::pair<Monkey::PressHook, Monkey::PressCheck>> pressChecks;
    std::function<void()> restart;
    std::function<const Node*()> focus;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The world rectangle of a node's content.
Rect worldRect(const Node* n) {
    const Size s = n->getContentSize();
    const Vec2 a = n->convertToWorldSpace(Vec2(0, 0));
    const Vec2 b = n->convertToWorldSpace(Vec2(s.width, s.height));
    // Either corner may be the smaller one when the node is mirrored: x values of 50 and 10 give a
    // left edge of 10 and a width of 40.
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The enabled, touchable widgets of a tree whose every ancestor is visible.
void collectWidgets(const Node* n, std::vector<Rect>& out) {
    // A hidden node drops its whole subtree, while a disabled widget drops only itself: its
    // children are still walked.
    if (!n->isVisible()) {
        return;
    }
    if (const auto* w = dynamic_cast<const ui::Widget*>(n)) {
        if (w->isTouchEnabled() && w->isEnabled() && w->getContentSize().width > 0) {
            out.push_back(worldRect(w));
        }
    }
    for (const Node* c : n->getChildren()) {
        collectWidgets(c, out);
    }
}

}  // namespace

void Monkey::addInvariant(const std::string& name, Invariant check) {
    registry().invariants.emplace_back(name, std::move(check));
}

void Monkey::addTargetSource(TargetSource source) {
    registry().sources.push_back(std::move(source));
}

void Monkey::addPressCheck(PressHook before, PressCheck after) {
    registry().pressChecks.emplace_back(std::move(before), std::move(after));
}

void Monkey::setRestart(std::function<void()> restart) {
    registry().restart = std::move(restart);
}

void Monkey::setFocus(std::function<const Node*()> focus) {
    registry().focus = std::move(focus);
}

void Monkey::clearRegistrations() {
    registry() = Registry{};
}

void Monkey::gameEnded() {
    // A finished run asked for the end itself, so that end must stand and not bring on a restart.
    if (_finished || !registry().restart) {
        return;
    }
    log("monkey: the game quit at event %ld; starting it again", _sent);
    // A gesture under way is dropped together with its touch, so the restarted game gets no
    // release for a press it never saw. _sent and the generator run on.
    _step = Step::None;
    _waitFrames = 0;
    Director::getInstance()->getEventDispatcher()->cancelAllTouches();
    Director::getInstance()->cancelEnd();
    registry().restart();
}

Monkey::Monkey(long events, unsigned seed) : _events(events), _seed(seed), _rng(seed) {}

int Monkey::uniform(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(_rng);
}

Vec2 Monkey::pickPoint() {
    const Size design = Director::getInstance()->getVisibleSize();
    // A dialog on top takes the touches: what lies under it is seldom worth a tap.
    std::vector<Rect> targets;
    const Node* focus = registry().focus ? registry().focus() : nullptr;
    if (focus == nullptr) {
        focus = Director::getInstance()->getRunningScene();
    }
    if (focus != nullptr) {
        collectWidgets(focus, targets);
    }
    for (const auto& source : registry().sources) {
        source(targets);
    }
    // Most taps go to something that can be touched; the rest anywhere on the screen (and a
    // little beyond it), where outside taps and empty places are tried.
    if (!targets.empty() && uniform(0, 9) < 8) {
        const Rect& r = targets[size_t(uniform(0, int(targets.size()) - 1))];
        // Keeps a tenth of the width clear at each side: a target starting at x 100 and 200 wide
        // is hit between 120 and 280.
        const float fx = float(uniform(10, 90)) / 100.0f;
        const float fy = float(uniform(10, 90)) / 100.0f;
        return Vec2(r.minX() + r.size.width * fx, r.minY() + r.size.height * fy);
    }
    const float x = float(uniform(-20, int(design.width) + 20));
    const float y = float(uniform(-20, int(design.height) + 20));
    return Vec2(x, y);
}

void Monkey::press(const Vec2& p) {
    for (auto& [before, after] : registry().pressChecks) {
        before();
    }
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    d->touchBegan(kTouchId, p);
    // The hooks ran before the touch, so a pair can compare the state on both sides of the press.
    // The first check to return text fails the run and the later ones are skipped.
    for (auto& [before, after] : registry().pressChecks) {
        const std::string broken = after();
        if (!broken.empty()) {
            fail(broken);
            return;
        }
    }
}

void Monkey::sendEvent() {
    ++_sent;
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    // 0 to 69 taps, 70 to 81 drags, 82 to 84 presses Back and 85 to 99 pauses; a pause uses up an
    // event too.
    const int kind = uniform(0, 99);
    if (kind < 70) {  // a tap: press now, release next frame
        _from = pickPoint();
        press(_from);
        _step = Step::Release;
    } else if (kind < 82) {  // a drag over a few frames
        _from = pickPoint();
        _to = Vec2(_from.x + float(uniform(-600, 600)), _from.y + float(uniform(-200, 200)));
        _dragFrames = uniform(1, 20);
        _dragFrame = 0;
        press(_from);
        _step = Step::Drag;
    } else if (kind < 85) {
        d->keyPressed(KeyCode::Back);
        d->keyReleased(KeyCode::Back);
    } else {  // a pause, now and then long enough for an animation or a count-up to end
        // Values 85 to 97 wait 1 to 8 frames, 98 and 99 wait 1 to 120.
        _waitFrames = uniform(1, kind < 98 ? 8 : 120);
    }
}

void Monkey::beforeFrame() {
    if (_finished) {
        return;
    }
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    switch (_step) {
        case Step::Release:
            d->touchEnded(kTouchId, _from);
            _step = Step::None;
            return;
        case Step::Drag:
            // With _dragFrames at 4, the moves reach 0.25, 0.5, 0.75 and 1 of the way, and the
            // fifth frame releases at _to.
            if (++_dragFrame <= _dragFrames) {
                const float t = float(_dragFrame) / float(_dragFrames);
                d->touchMoved(kTouchId, _from + (_to - _from) * t);
            } else {
                d->touchEnded(kTouchId, _to);
                _step = Step::None;
            }
            return;
        case Step::None:
            break;
    }
    if (_waitFrames > 0) {
        --_waitFrames;
        return;
    }
    // Reached only once gesture and pause are over, so the last touch is released before the end.
    if (_sent >= _events) {
        _finished = true;
        Director::getInstance()->end();
        return;
    }
    sendEvent();
}

bool Monkey::afterFrame() {
    // A press check may already have failed in beforeFrame; the invariants are then not run.
    if (!_failure.empty()) {
        return false;
    }
    for (const auto& [name, check] : registry().invariants) {
        const std::string broken = check();
        if (!broken.empty()) {
            fail(name + ": " + broken);
            return false;
        }
    }
    return true;
}

void Monkey::fail(const std::string& what) {
    if (!_failure.empty()) {
        return;
    }
    // Holds only the prefix; the message is joined on as a string, so its length is not limited by
    // this buffer.
    char line[160];
    std::snprintf(line, sizeof line, "monkey: seed %u, event %ld: ", _seed, _sent);
    _failure = line + what;
    log("%s", _failure.c_str());
    _finished = true;
    Director::getInstance()->end();
}

}  // namespace mf
