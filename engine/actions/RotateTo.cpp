/*
 * Turns a node by an angle or to an angle, either about z alone or about three axes. Starting
 * records the node's rotation, and each update sets start plus a share of the turn, so turns made
 * by others meanwhile are overwritten. The is3D flag picks the setter: in the plane only the z
 * part is used.
 */
#include "engine/actions/RotateTo.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace mf {

namespace {

// The turn from `from` to `to` in (-180, 180].
float shortestTurn(float from, float to) {
    // fmod keeps the sign of the difference, so d lies between -360 and 360 and one correction is
    // enough. From 350 to 10 the difference is -340, which becomes 20; from 10 to 350 it is 340,
    // which becomes -20. A half turn comes out as 180 in either direction.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) {
        d -= 360.0f;
    } else if (d <= -180.0f) {
        d += 360.0f;
    }
    return d;
}

}  // namespace

RotateBy* RotateBy::create(float duration, float degrees) {
    return createRef<RotateBy>(duration, Vec3(0, 0, degrees), false);
}

RotateBy* RotateBy::create(float duration, const Vec3& degrees) {
    return createRef<RotateBy>(duration, degrees, true);
}

bool RotateBy::init(float duration, const Vec3& degrees, bool is3D) {
    initWithDuration(duration);
    _delta = degrees;
    _is3D = is3D;
    return true;
}

RotateBy* RotateBy::clone() const {
    // Passes the flag on directly, as the create() overloads take it from the type of the angle.
    return createRef<RotateBy>(_duration, _delta, _is3D);
}

RotateBy* RotateBy::reverse() const {
    return createRef<RotateBy>(_duration, Vec3(-_delta.x, -_delta.y, -_delta.z), _is3D);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation3D();
}

void RotateBy::update(float t) {
    if (_target == nullptr) {
        return;
    }
    if (_is3D) {
        _target->setRotation3D(_start + _delta * t);
    } else {
        _target->setRotation(_start.z + _delta.z * t);
    }
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return createRef<RotateTo>(duration, Vec3(0, 0, degrees), false);
}

RotateTo* RotateTo::create(float duration, const Vec3& degrees) {
    return createRef<RotateTo>(duration, degrees, true);
}

bool RotateTo::init(float duration, const Vec3& degrees, bool is3D) {
    initWithDuration(duration);
    _end = degrees;
    _is3D = is3D;
    return true;
}

RotateTo* RotateTo::clone() const {
    return createRef<RotateTo>(_duration, _end, _is3D);
}

// The turn depends on where the node is now, so it is worked out anew at each start, separately
// for each axis.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation3D();
    _delta = Vec3(shortestTurn(_start.x, _end.x), shortestTurn(_start.y, _end.y),
                  shortestTurn(_start.z, _end.z));
}

void RotateTo::update(float t) {
    if (_target == nullptr) {
        return;
    }
    // The sum can end a full circle away from the angle asked for: from 350 to 10 the turn is 20
    // and the sum 370. At the end _end itself is set, giving 10.
    const Vec3 now = t == 1.0f ? _end : _start + _delta * t;
    if (_is3D) {
        _target->setRotation3D(now);
    } else {
        _target->setRotation(now.z);
    }
}

}  // namespace mf
