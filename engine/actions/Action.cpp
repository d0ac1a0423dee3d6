/*
 * Holds the timing the actions share: an interval action turns frame times into a fraction for
 * update, an instant one calls update(1) in its step. Starting resets the done flag and any clock,
 * so the same action can run again.
 */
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
    // A zero duration avoids dividing by zero; such an action ends in its first frame.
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
    // The first step ignores dt and shows time 0: a 1 second action stepped by 0.25 gets 0, 0.25,
    // 0.5, 0.75 and 1, ending in its fifth step.
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0;
    } else {
        _elapsed += dt;
    }
    _done = timeReached(_elapsed, _duration);
    const double t = _done ? 1.0 : std::clamp(_elapsed / _duration, 0.0, 1.0);
    update(static_cast<float>(t));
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
