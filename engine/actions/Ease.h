#pragma once

#include "engine/actions/Action.h"

namespace mf {

// Easing curves: each maps the elapsed fraction t (0 to 1) to the fraction of the change
// done, 0 at 0 and 1 at 1.
namespace easing {
float easeIn(float t, float rate);   // t^rate
float easeOut(float t, float rate);  // t^(1/rate)
float easeInOut(float t, float rate);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float backIn(float t);              // dips below 0 before it starts
float backOut(float t);             // overshoots 1 before it settles
float steps(float t, float count);  // in `count` equal jumps, each at the start of its part
}  // namespace easing

// Runs an interval action on an eased clock: the inner action gets the curve's value instead
// of the elapsed fraction. Subclasses give the curve.
class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* action);
    ~ActionEase() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return _inner; }

protected:
    virtual float ease(float t) const = 0;
    ActionInterval* _inner = nullptr;  // retained
};

// Eases with a rate (the power of the curve).
class EaseRateAction : public ActionEase {
public:
    bool init(ActionInterval* action, float rate);
    float getRate() const { return _rate; }

protected:
    float _rate = 1;
};

// Declares an easing without a rate.
#define MF_DECLARE_EASE(Name)                        \
    class Name : public ActionEase {                 \
    public:                                          \
        static Name* create(ActionInterval* action); \
        Name* clone() const override;                \
        ActionEase* reverse() const override;        \
        Name() = default;                            \
                                                     \
    protected:                                       \
        float ease(float t) const override;          \
    };

// Declares an easing with a rate.
#define MF_DECLARE_RATE_EASE(Name)                               \
    class Name : public EaseRateAction {                         \
    public:                                                      \
        static Name* create(ActionInterval* action, float rate); \
        Name* clone() const override;                            \
        ActionEase* reverse() const override;                    \
        Name() = default;                                        \
                                                                 \
    protected:                                                   \
        float ease(float t) const override;                      \
    };

// Slow start: t^rate.
MF_DECLARE_RATE_EASE(EaseIn)
// Slow end: t^(1/rate).
MF_DECLARE_RATE_EASE(EaseOut)
// Slow start and end.
MF_DECLARE_RATE_EASE(EaseInOut)
MF_DECLARE_EASE(EaseSineIn)
MF_DECLARE_EASE(EaseSineOut)
MF_DECLARE_EASE(EaseSineInOut)
MF_DECLARE_EASE(EaseBounceIn)
// Falls in and bounces on the end three times, each lower.
MF_DECLARE_EASE(EaseBounceOut)
MF_DECLARE_EASE(EaseBackIn)
// Overshoots the end and comes back.
MF_DECLARE_EASE(EaseBackOut)
// Moves in `rate` equal jumps: a slow change shown at a few values, so that the frames between
// two jumps repeat and need not be drawn.
MF_DECLARE_RATE_EASE(EaseSteps)

#undef MF_DECLARE_EASE
#undef MF_DECLARE_RATE_EASE

}  // namespace mf
