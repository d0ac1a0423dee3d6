/*
 * Bends the time of another action: the wrapper runs for the inner action's duration, and on each
 * update passes the elapsed fraction through a curve and hands the result to the inner action. The
 * curves are plain functions computed in double and returned as float; two macros turn each into a
 * class with its create, clone, reverse and ease. The wrapper owns one reference to the inner
 * action, taken in init and given back in the destructor, and init must succeed before start,
 * update or stop.
 */
#include "engine/actions/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/Log.h"

namespace mf {

namespace easing {

namespace {
constexpr double kHalfPi = std::numbers::pi / 2;
// Sets how far the back curves leave the range 0 to 1: with this value about a tenth of the
// change.
constexpr double kOvershoot = 1.70158;

// Four pieces of one parabola, each shifted so that neighbours meet at 1. As k is 2.75 squared,
// the first piece reaches 1 at t = 1 / 2.75. The second has its low point, 0.75, at 1.5 / 2.75 and
// is back at 0.25 + 0.75 = 1 at 2 / 2.75. The later low points are 0.9375 and 0.984375.
double bounceOutD(double t) {
    constexpr double k = 7.5625;
    if (t < 1 / 2.75) {
        return k * t * t;
    }
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return k * t * t + 0.984375;
}
}  // namespace

float easeIn(float t, float rate) {
    return static_cast<float>(std::pow(double(t), double(rate)));
}

// The inverse function of easeIn for the same rate: with rate 2, 0.25 gives 0.5, and easeIn takes
// 0.5 back to 0.25.
float easeOut(float t, float rate) {
    return static_cast<float>(std::pow(double(t), 1.0 / rate));
}

// Two half-size power curves that meet at 0.5, the second being the first turned by half a circle.
// With rate 2, t = 0.25 gives 0.5 * 0.5^2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
float easeInOut(float t, float rate) {
    const double d = 2.0 * t;
    if (d < 1) {
        return static_cast<float>(0.5 * std::pow(d, double(rate)));
    }
    return static_cast<float>(1.0 - 0.5 * std::pow(2.0 - d, double(rate)));
}

float sineIn(float t) {
    return static_cast<float>(1.0 - std::cos(t * kHalfPi));
}

float sineOut(float t) {
    return static_cast<float>(std::sin(t * kHalfPi));
}

float sineInOut(float t) {
    return static_cast<float>(-0.5 * (std::cos(std::numbers::pi * t) - 1.0));
}

// The bounce-out curve mirrored in both time and value, so the small bounces come first.
float bounceIn(float t) {
    return static_cast<float>(1.0 - bounceOutD(1.0 - t));
}

float bounceOut(float t) {
    return static_cast<float>(bounceOutD(t));
}

// Negative while d is below kOvershoot / (kOvershoot + 1), about 0.63; at 0.5 it gives about
// -0.088.
float backIn(float t) {
    const double d = t;
    return static_cast<float>(d * d * ((kOvershoot + 1) * d - kOvershoot));
}

// Equals 1 - backIn(1 - t), so 0.5 gives about 1.088. Inner actions must cope with fractions above
// 1.
float backOut(float t) {
    const double d = double(t) - 1;
    return static_cast<float>(d * d * ((kOvershoot + 1) * d + kOvershoot) + 1);
}

// The count is rounded and is at least 1, which also keeps the division defined. With 4 jumps, t =
// 0.6 gives floor(2.4) / 4 = 0.5; with 1 the value stays 0 until t reaches 1.
float steps(float t, float count) {
    const float n = std::max(1.0f, std::round(count));
    return std::min(1.0f, std::floor(t * n) / n);
}

}  // namespace easing

// --- ActionEase --------------------------------------------------------------------------------

bool ActionEase::init(ActionInterval* action) {
    if (action == nullptr) {
        log("ActionEase: no action to ease");
        return false;
    }
    // Retained before it is stored, to match the release in the destructor. A null action returns
    // above with _inner still null, which the destructor allows for.
    action->retain();
    _inner = action;
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
    if (_inner != nullptr) {
        _inner->release();
    }
}

// The inner action gets the same target and records its own start values here; afterwards it is
// driven through update alone.
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    // An ease may be stopped before it was started; its inner action then has no target and is
    // left alone.
    if (_inner->getTarget() != nullptr) {
        _inner->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (_target == nullptr) {
        return;
    }
    // Every curve passes through its ends; give them exactly.
    _inner->update(t == 0.0f || t == 1.0f ? t : ease(t));
}

bool EaseRateAction::init(ActionInterval* action, float rate) {
    // Written as a negated test so that NaN is caught too. A rate of 1 makes the power curves
    // linear, but gives EaseSteps a single jump at the end.
    if (!(rate > 0)) {
        log("EaseRateAction: rate %g is not positive; 1 is used", double(rate));
        rate = 1;
    }
    _rate = rate;
    return ActionEase::init(action);
}

// --- the curves --------------------------------------------------------------------------------

#define MF_DEFINE_EASE(Name, Reverse, curve)                \
    Name* Name::create(ActionInterval* action) {            \
        return createRef<Name>(action);                     \
    }                                                       \
    Name* Name::clone() const {                             \
        return Name::create(_inner->clone());               \
    }                                                       \
    ActionEase* Name::reverse() const {                     \
        ActionInterval* r = _inner->reverse();              \
        return r != nullptr ? Reverse::create(r) : nullptr; \
    }                                                       \
    float Name::ease(float t) const {                       \
        return curve;                                       \
    }

// The inner action is cloned or reversed along with the wrapper, so the new ease shares no running
// state with this one. An inner action without a reverse, such as a MoveTo, makes the whole ease
// return null.
#define MF_DEFINE_RATE_EASE(Name, Reverse, curve)                  \
    Name* Name::create(ActionInterval* action, float rate) {       \
        return createRef<Name>(action, rate);                      \
    }                                                              \
    Name* Name::clone() const {                                    \
        return Name::create(_inner->clone(), _rate);               \
    }                                                              \
    ActionEase* Name::reverse() const {                            \
        ActionInterval* r = _inner->reverse();                     \
        return r != nullptr ? Reverse::create(r, _rate) : nullptr; \
    }                                                              \
    float Name::ease(float t) const {                              \
        return curve;                                              \
    }

// The second name is the class that reverse() creates: in and out curves swap, while EaseInOut,
// EaseSineInOut and EaseSteps name themselves.
MF_DEFINE_RATE_EASE(EaseIn, EaseOut, easing::easeIn(t, _rate))
MF_DEFINE_RATE_EASE(EaseOut, EaseIn, easing::easeOut(t, _rate))
MF_DEFINE_RATE_EASE(EaseInOut, EaseInOut, easing::easeInOut(t, _rate))
MF_DEFINE_EASE(EaseSineIn, EaseSineOut, easing::sineIn(t))
MF_DEFINE_EASE(EaseSineOut, EaseSineIn, easing::sineOut(t))
MF_DEFINE_EASE(EaseSineInOut, EaseSineInOut, easing::sineInOut(t))
MF_DEFINE_EASE(EaseBounceIn, EaseBounceOut, easing::bounceIn(t))
MF_DEFINE_EASE(EaseBounceOut, EaseBounceIn, easing::bounceOut(t))
MF_DEFINE_EASE(EaseBackIn, EaseBackOut, easing::backIn(t))
MF_DEFINE_EASE(EaseBackOut, EaseBackIn, easing::backOut(t))
MF_DEFINE_RATE_EASE(EaseSteps, EaseSteps, easing::steps(t, _rate))

#undef MF_DEFINE_EASE
#undef MF_DEFINE_RATE_EASE

}  // namespace mf
