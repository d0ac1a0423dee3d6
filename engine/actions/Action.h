#pragma once

#include <algorithm>

#include "engine/base/Ref.h"

namespace mf {

class Node;

// Whether `time` has reached `boundary` (seconds). Times closer than a millionth of a second
// (per second of the boundary) count as equal: far below one frame, but above the rounding of
// float durations and of many summed frame times, so an action of n frames ends in frame n.
inline bool timeReached(double time, double boundary) {
    return time + 1e-6 * std::max(1.0, boundary) >= boundary;
}

// A change over time that runs on a node. The action manager calls `startWithTarget` once,
// then `step(dt)` every frame until `isDone`, then `stop`.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    // The action that undoes this one, or nullptr when there is none.
    virtual Action* reverse() const { return nullptr; }

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt) = 0;
    // t is the elapsed fraction, 0 to 1.
    virtual void update(float t) {}
    virtual bool isDone() const { return true; }

    Node* getTarget() const { return _target; }
    void setTarget(Node* t) { _target = t; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float _duration = 0;
};

// An action that runs over its duration. `update(t)` receives the elapsed fraction clamped to
// [0, 1]: 0 on the first frame and 1 on the last (an action of no duration gets 1 at once).
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return static_cast<float>(_elapsed); }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    double _elapsed = 0;  // summed in double so that many frames add up exactly enough
    bool _firstTick = true;
    bool _done = false;
};

// An action that happens at once.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _done; }
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

protected:
    bool _done = false;
};

}  // namespace mf
