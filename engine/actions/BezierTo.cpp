/*
 * Moves a node along a cubic curve. BezierBy works with offsets from the start position; BezierTo
 * takes absolute points and turns them into such offsets once it starts and knows where the node
 * is. Both use the start and previous positions to carry over moves that others make between
 * updates.
 */
#include "engine/actions/BezierTo.h"

#include "engine/scene/Node.h"

namespace mf {

float bezierAt(float a, float b, float c, float d, float t) {
    const float u = 1 - t;
    // The weights add up to 1, so t = 0 gives a and t = 1 gives d; for 0, 0, 10, 10 the value at
    // 0.5 is 3.75 + 1.25 = 5.
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createRef<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    initWithDuration(duration);
    _config = config;
    return true;
}

BezierBy* BezierBy::clone() const {
    return BezierBy::create(_duration, _config);
}

BezierBy* BezierBy::reverse() const {
    // Walked from the end: the start is the end's negation, the control points swap.
    const Vec2 e = _config.endPosition;
    BezierConfig r;
    r.controlPoint1 = _config.controlPoint2 - e;
    r.controlPoint2 = _config.controlPoint1 - e;
    r.endPosition = -e;
    return BezierBy::create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
}

void BezierBy::update(float t) {
    if (_target == nullptr) {
        return;
    }
    const Vec2 offset(
        bezierAt(0, _config.controlPoint1.x, _config.controlPoint2.x, _config.endPosition.x, t),
        bezierAt(0, _config.controlPoint1.y, _config.controlPoint2.y, _config.endPosition.y, t));
    const Vec2 current = _target->getPosition();
    // Whatever moved the node since the last update shifts the start: with start 10 and previous
    // 30, a node found at 35 makes the start 15, and an offset of 40 then leads to 55.
    _startPosition += current - _previousPosition;
    const Vec2 next = _startPosition + offset;
    _target->setPosition(next);
    _previousPosition = next;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createRef<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    BezierBy::init(duration, config);
    _absolute = config;
    return true;
}

BezierTo* BezierTo::clone() const {
    return BezierTo::create(_duration, _absolute);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    _originalStart = _startPosition;
    // Worked from _absolute, not from _config, so a second start from another place still aims at
    // the same end.
    _config.controlPoint1 = _absolute.controlPoint1 - _startPosition;
    _config.controlPoint2 = _absolute.controlPoint2 - _startPosition;
    _config.endPosition = _absolute.endPosition - _startPosition;
}

void BezierTo::update(float t) {
    BezierBy::update(t);
    // Land exactly on the end point unless someone else moved the node meanwhile.
    if (t == 1.0f && _target != nullptr && _startPosition == _originalStart) {
        // Start plus offset can miss the end point by a rounding error.
        _target->setPosition(_absolute.endPosition);
        _previousPosition = _absolute.endPosition;
    }
}

}  // namespace mf
