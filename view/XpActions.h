#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

// A move by a delta with a small hop: the node rises while it travels and lands where a
// plain move would end. Moves made to the node by others during the action are kept.
class XpMoveBy : public mf::ActionInterval {
public:
    static XpMoveBy* create(float duration, const mf::Vec2& delta);
    static XpMoveBy* create(float duration, const mf::Vec3& delta);
    bool init(float duration, const mf::Vec3& delta);

    XpMoveBy* clone() const override;
    XpMoveBy* reverse() const override;
    void startWithTarget(mf::Node* target) override;
    void update(float t) override;

    const mf::Vec3& getDelta() const { return _positionDelta; }

protected:
    mf::Vec3 _positionDelta;
    mf::Vec3 _startPosition;
    mf::Vec3 _previousPosition;
};

// The hop move to an end position.
class XpMoveTo : public XpMoveBy {
public:
    static XpMoveTo* create(float duration, const mf::Vec2& position);
    static XpMoveTo* create(float duration, const mf::Vec3& position);
    bool initTo(float duration, const mf::Vec3& position);

    XpMoveTo* clone() const override;
    // A hop move to a point has no reverse.
    XpMoveTo* reverse() const override { return nullptr; }
    void startWithTarget(mf::Node* target) override;

private:
    mf::Vec3 _endPosition;
};

// Fades in over the first quarter, holds, and fades out over the last quarter, while moving by
// a delta and scaling to an end scale. Used for the short announcement pictures.
class LwFadeInOutMoveScale : public mf::ActionInterval {
public:
    static LwFadeInOutMoveScale* create(float duration, const mf::Vec2& delta, float endScale);
    bool init(float duration, const mf::Vec2& delta, float endScale);

    LwFadeInOutMoveScale* clone() const override;
    void startWithTarget(mf::Node* target) override;
    void update(float t) override;

private:
    mf::Vec2 _startPosition;
    mf::Vec2 _delta;
    float _startScale = 1;
    float _endScale = 1;
    float _scaleDelta = 0;
};

// A card's journey to `to` over `duration` seconds: `flight` itself, or, with reduced motion
// chosen, a fade out, a jump to `to` and a fade in taking the same time, so that nothing that
// waits for the journey waits longer or shorter.
mf::FiniteTimeAction* flightOrFade(float duration, const mf::Vec2& to,
                                   mf::FiniteTimeAction* flight);
