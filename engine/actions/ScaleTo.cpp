/*
 * Scales a node to given values or by given factors. What the caller asked for stays in _endX and
 * _endY, while the scale to reach is worked out at each start into _finalX and _finalY. ScaleBy
 * reuses the update of ScaleTo and replaces just those results, so its actions can be cloned,
 * reversed and restarted.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace mf {

ScaleTo* ScaleTo::create(float duration, float scale) {
    return createRef<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createRef<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    initWithDuration(duration);
    _endX = scaleX;
    _endY = scaleY;
    return true;
}

ScaleTo* ScaleTo::clone() const {
    return ScaleTo::create(_duration, _endX, _endY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    _finalX = _endX;
    _finalY = _endY;
    _deltaX = _finalX - _startX;
    _deltaY = _finalY - _startY;
}

void ScaleTo::update(float t) {
    if (_target == nullptr) {
        return;
    }
    // Sets the end values themselves, as start + delta can miss them by a rounding step.
    if (t == 1.0f) {
        _target->setScale(_finalX, _finalY);
    } else {
        _target->setScale(_startX + _deltaX * t, _startY + _deltaY * t);
    }
}

ScaleBy* ScaleBy::create(float duration, float factor) {
    return createRef<ScaleBy>(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createRef<ScaleBy>(duration, factorX, factorY);
}

// _endX and _endY hold the factors here, so the copy doesn't depend on any node's scale.
ScaleBy* ScaleBy::clone() const {
    return ScaleBy::create(_duration, _endX, _endY);
}

ScaleBy* ScaleBy::reverse() const {
    // Tested before dividing; one zero axis is enough to refuse. Otherwise a factor of 4 reverses
    // to 0.25.
    if (_endX == 0 || _endY == 0) {
        log("ScaleBy: a scale by zero has no reverse");
        return nullptr;
    }
    return ScaleBy::create(_duration, 1 / _endX, 1 / _endY);
}

// The base call records the start scale but treats the factors as end values, so the results are
// computed again. With start 2 and factor 3, the final scale becomes 6 and the delta 4, where the
// base had 3 and 1.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Here the end values are factors.
    _finalX = _startX * _endX;
    _finalY = _startY * _endY;
    _deltaX = _finalX - _startX;
    _deltaY = _finalY - _startY;
}

}  // namespace mf
