/*
 * Adds no behaviour on each frame: the wait is just the duration that the base class runs through.
 */
#pragma once

#include "engine/actions/Action.h"

namespace mf {

// Waits; mostly a gap in a sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* clone() const override { return DelayTime::create(_duration); }
    // A wait is the same backwards, so a reversed sequence keeps its gap.
    DelayTime* reverse() const override { return DelayTime::create(_duration); }
    DelayTime() = default;
};

inline DelayTime* DelayTime::create(float duration) {
    return createRef<DelayTime>(duration);
}

}  // namespace mf
