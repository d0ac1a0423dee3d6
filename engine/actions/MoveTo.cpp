/*
 * Moves a node along a straight line, by an offset or to a point. MoveTo is a MoveBy whose offset
 * is worked out at the start, when the node's position is known. The start point is shifted
 * whenever the node isn't where the last update left it, so moves by others add to this one.
 */
#include "engine/actions/MoveTo.h"

#include "engine/scene/Node.h"

namespace mf {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createRef<MoveBy>(duration, Vec3(delta.x, delta.y, 0));
}

MoveBy* MoveBy::create(float duration, const Vec3& delta) {
    return createRef<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec3& delta) {
    initWithDuration(duration);
    _delta = delta;
    return true;
}

MoveBy* MoveBy::clone() const {
    return MoveBy::create(_duration, _delta);
}

MoveBy* MoveBy::reverse() const {
    return MoveBy::create(_duration, Vec3(-_delta.x, -_delta.y, -_delta.z));
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition3D();
}

void MoveBy::update(float t) {
    if (_target == nullptr) {
        return;
    }
    const Vec3 current = _target->getPosition3D();
    // With start 0 and delta 100, t = 0.5 puts the node at 50. If someone then moves it to 60, the
    // start becomes 10, and t = 0.6 gives 10 + 60 = 70.
    _startPosition = _startPosition + (current - _previousPosition);
    const Vec3 next = _startPosition + _delta * t;
    _target->setPosition3D(next);
    // Must be the position just set, or the next update would take this action's own step for a
    // move by others.
    _previousPosition = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    // The 0 is a placeholder: with keepZ true, the node's own z replaces it at the start.
    return createRef<MoveTo>(duration, Vec3(position.x, position.y, 0), true);
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    return createRef<MoveTo>(duration, position, false);
}

bool MoveTo::init(float duration, const Vec3& position, bool keepZ) {
    MoveBy::init(duration, Vec3());
    _endPosition = position;
    _keepZ = keepZ;
    return true;
}

MoveTo* MoveTo::clone() const {
    // Bypasses create(), whose 3D form would set keepZ to false.
    return createRef<MoveTo>(_duration, _endPosition, _keepZ);
}

void MoveTo::startWithTarget(Node* target) {
    // Must come first: the offset below is measured from the start position it records.
    MoveBy::startWithTarget(target);
    Vec3 end = _endPosition;
    if (_keepZ) {
        end.z = _startPosition.z;
    }
    _delta = end - _startPosition;
    // Kept unshifted, so that update can tell whether others moved the node.
    _originalStart = _startPosition;
}

void MoveTo::update(float t) {
    MoveBy::update(t);
    // Land exactly on the end point (start + (end - start) can miss it by a rounding step),
    // unless someone else moved the node meanwhile.
    if (t == 1.0f && _target != nullptr && _startPosition == _originalStart) {
        Vec3 end = _endPosition;
        if (_keepZ) {
            end.z = _startPosition.z;
        }
        _target->setPosition3D(end);
        _previousPosition = end;
    }
}

}  // namespace mf
