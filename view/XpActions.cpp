/*
 * Timed actions for moving cards and announcement pictures, driven through update with t going
 * from 0 to 1. XpMoveTo reuses the whole motion of XpMoveBy and merely works out the delta when it
 * starts. flightOrFade chooses between a ready-made flight and a fade of equal length.
 */
#include "view/XpActions.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "progress/UserData.h"
#include "ui/Services.h"

// --- XpMoveBy ----------------------------------------------------------------------------------

XpMoveBy* XpMoveBy::create(float duration, const mf::Vec2& delta) {
    return create(duration, mf::Vec3(delta.x, delta.y, 0));
}

XpMoveBy* XpMoveBy::create(float duration, const mf::Vec3& delta) {
    return mf::createRef<XpMoveBy>(duration, delta);
}

bool XpMoveBy::init(float duration, const mf::Vec3& delta) {
    initWithDuration(duration);
    _positionDelta = delta;
    return true;
}

XpMoveBy* XpMoveBy::clone() const {
    return create(_duration, _positionDelta);
}

XpMoveBy* XpMoveBy::reverse() const {
    return create(_duration, mf::Vec3(-_positionDelta.x, -_positionDelta.y, -_positionDelta.z));
}

void XpMoveBy::startWithTarget(mf::Node* target) {
    mf::ActionInterval::startWithTarget(target);
    // Both start equal, so the first update finds no outside move.
    _previousPosition = _startPosition = target->getPosition3D();
}

// Whatever moved the node since the last update shows up as current - _previousPosition and is
// added to the start, which shifts the rest of the path and the landing. With a delta of (100, 0),
// t = 0.5 puts the node at start + (50, 7.5); if something else lifts it by 10, the landing is 10
// higher too.
void XpMoveBy::update(float t) {
    if (_target == nullptr) {
        return;
    }
    const mf::Vec3 step = _positionDelta * t;
    // The hop rises while t < 0.6 and falls back to nothing at t = 1.
    const mf::Vec3 hop =
        static_cast<double>(t) < 0.6 ? mf::Vec3(0, 15 * t, 0) : mf::Vec3(0, 15 * (1 - t), 0);
    const mf::Vec3 current = _target->getPosition3D();
    _startPosition = _startPosition + (current - _previousPosition);
    const mf::Vec3 next = _startPosition + step + hop;
    _target->setPosition3D(next);
    _previousPosition = next;
}

// --- XpMoveTo ----------------------------------------------------------------------------------

XpMoveTo* XpMoveTo::create(float duration, const mf::Vec2& position) {
    return create(duration, mf::Vec3(position.x, position.y, 0));
}

// Goes through initTo because the inherited init takes the same argument types but reads the
// vector as a delta.
XpMoveTo* XpMoveTo::create(float duration, const mf::Vec3& position) {
    auto* a = new (std::nothrow) XpMoveTo();
    if (a != nullptr && a->initTo(duration, position)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

bool XpMoveTo::initTo(float duration, const mf::Vec3& position) {
    XpMoveBy::init(duration, mf::Vec3());
    _endPosition = position;
    return true;
}

// Copies the end position, not the delta, so the clone works out its own path from wherever its
// target stands.
XpMoveTo* XpMoveTo::clone() const {
    return create(_duration, _endPosition);
}

void XpMoveTo::startWithTarget(mf::Node* target) {
    XpMoveBy::startWithTarget(target);
    // The delta is known only now: from (20, 0) to (100, 0) it is (80, 0). Until the start it is
    // zero.
    _positionDelta = _endPosition - target->getPosition3D();
}

// --- LwFadeInOutMoveScale ----------------------------------------------------------------------

LwFadeInOutMoveScale* LwFadeInOutMoveScale::create(float duration, const mf::Vec2& delta,
                                                   float endScale) {
    return mf::createRef<LwFadeInOutMoveScale>(duration, delta, endScale);
}

bool LwFadeInOutMoveScale::init(float duration, const mf::Vec2& delta, float endScale) {
    initWithDuration(duration);
    _delta = delta;
    _endScale = endScale;
    return true;
}

LwFadeInOutMoveScale* LwFadeInOutMoveScale::clone() const {
    return create(_duration, _delta, _endScale);
}

void LwFadeInOutMoveScale::startWithTarget(mf::Node* target) {
    mf::ActionInterval::startWithTarget(target);
    _startPosition = target->getPosition();
    _startScale = target->getScale();
    _scaleDelta = _endScale - _startScale;
}

void LwFadeInOutMoveScale::update(float t) {
    if (_target == nullptr) {
        return;
    }
    _target->setPosition(_startPosition + _delta * t);
    // 1020 is 4 * 255, so a quarter of the time covers the full range: t = 0.1 gives about 102, t
    // = 0.25 gives 255. The clamp keeps the value valid for the cast to uint8_t.
    int opacity = 255;
    if (t <= 0.25f) {
        opacity = static_cast<int>(t * 1020);
    } else if (t > 0.75f) {
        opacity = static_cast<int>((1 - t) * 1020);
    }
    _target->setOpacity(static_cast<uint8_t>(std::clamp(opacity, 0, 255)));
    _target->setScale(_startScale + _scaleDelta * t);
}

mf::FiniteTimeAction* flightOrFade(float duration, const mf::Vec2& to,
                                   mf::FiniteTimeAction* flight) {
    if (!store()->access().reducedMotion) {
        return flight;
    }
    // Place stands between the two fades, so the jump happens while the node is invisible. A
    // duration of 0.4 becomes two fades of 0.2.
    return mf::Sequence::create(mf::FadeOut::create(duration / 2), mf::Place::create(to),
                                mf::FadeIn::create(duration / 2));
}
