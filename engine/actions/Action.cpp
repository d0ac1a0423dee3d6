#include "engine/actions/Action.h"

#include <algorithm>
#include <cfloat>

namespace mf {

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

void Action::stop() {
    _target = nullptr;
}

bool ActionInterval::initWithDuration(float duration) {
    // A zero duration still takes one frame and avoids dividing by zero.
    _duration = std::max(duration, FLT_EPSILON);
    _elapsed = 0;
    _firstTick = true;
    _done = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
    _done = false;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0;
    } else {
        _elapsed += dt;
    }
    const float t = std::clamp(_elapsed / std::max(_duration, FLT_EPSILON), 0.0f, 1.0f);
    update(t);
    _done = _elapsed >= _duration;
}

bool ActionInterval::isDone() const {
    return _done;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float dt) {
    _done = true;
    update(1);
}

}  // namespace mf
