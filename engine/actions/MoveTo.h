#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace mf {

// Moves the node by a delta. Moves made to the node by others while it runs are kept: the
// action adds its own progress to wherever the node has been put meanwhile.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    static MoveBy* create(float duration, const Vec3& delta);
    bool init(float duration, const Vec3& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    const Vec3& getDelta() const { return _delta; }

    MoveBy() = default;

protected:
    Vec3 _delta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

// Moves the node to a position (z is kept when given in 2D).
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);
    bool init(float duration, const Vec3& position, bool keepZ);

    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    MoveTo() = default;

private:
    Vec3 _endPosition;
    Vec3 _originalStart;
    bool _keepZ = false;
};

}  // namespace mf
