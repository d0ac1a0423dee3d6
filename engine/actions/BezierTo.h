#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace mf {

// The two control points and the end point of a cubic Bezier curve.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// Moves the node along a cubic Bezier curve whose points are relative to where the node
// starts. Like a move-by, moves made to the node by others while it runs are kept.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);

    BezierBy* clone() const override;
    // The same curve walked backwards.
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    const BezierConfig& getConfig() const { return _config; }

    BezierBy() = default;

protected:
    BezierConfig _config;  // relative to the start while running
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

// Moves the node along a cubic Bezier curve given in the parent's space: from where the node
// is, bent towards the two control points, to the end point.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);

    BezierTo* clone() const override;
    BezierTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    BezierTo() = default;

private:
    BezierConfig _absolute;
    Vec2 _originalStart;
};

// The point at t of the cubic Bezier curve a, b, c, d.
float bezierAt(float a, float b, float c, float d, float t);

}  // namespace mf
