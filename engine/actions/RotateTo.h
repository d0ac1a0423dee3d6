#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace mf {

// Turns the node by an angle in degrees (clockwise), in the plane or, given three angles,
// about x, y and z.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    static RotateBy* create(float duration, const Vec3& degrees);
    bool init(float duration, const Vec3& degrees, bool is3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    RotateBy() = default;

private:
    Vec3 _delta;
    Vec3 _start;
    bool _is3D = false;
};

// Turns the node to an angle (or three) the short way round, and ends on exactly the angle
// asked for.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    static RotateTo* create(float duration, const Vec3& degrees);
    bool init(float duration, const Vec3& degrees, bool is3D);

    RotateTo* clone() const override;
    RotateTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    RotateTo() = default;

private:
    Vec3 _end;
    Vec3 _start;
    Vec3 _delta;
    bool _is3D = false;
};

}  // namespace mf
