/*
 * Blends a node's opacity or colour from what it is at the start to a fixed end value. Starting an
 * action reads the present value from the node, and each update computes a fresh mix of the two
 * ends, so rounding errors don't add up. Changes made by others to the same property during the
 * run are overwritten.
 */
#include "engine/actions/Fade.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace mf {

namespace {

// A channel between `from` and `to` at t, rounded; eases that overshoot stay in 0 to 255.
uint8_t mix(uint8_t from, uint8_t to, float t) {
    const float v = float(from) + (float(to) - float(from)) * t;
    // Clamped before the cast, which would wrap: from 0 to 255 at t = 1.2 gives 306, stored as 255
    // rather than 50.
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createRef<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    initWithDuration(duration);
    _to = opacity;
    return true;
}

FadeTo* FadeTo::clone() const {
    return FadeTo::create(_duration, _to);
}

// Read at each start and not at creation, so one action can be run again from another opacity.
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target != nullptr) {
        _target->setOpacity(mix(_from, _to, t));
    }
}

// Only the end is fixed; the fade begins at the node's present opacity, so an opaque node shows no
// change.
FadeIn* FadeIn::create(float duration) {
    return createRef<FadeIn>(duration, uint8_t{255});
}

FadeIn* FadeIn::clone() const {
    return FadeIn::create(_duration);
}

FadeTo* FadeIn::reverse() const {
    return FadeOut::create(_duration);
}

FadeOut* FadeOut::create(float duration) {
    return createRef<FadeOut>(duration, uint8_t{0});
}

// Creates a FadeOut and not a plain FadeTo, so that the copy can still be reversed.
FadeOut* FadeOut::clone() const {
    return FadeOut::create(_duration);
}

FadeTo* FadeOut::reverse() const {
    return FadeIn::create(_duration);
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return createRef<TintTo>(duration, color);
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return createRef<TintTo>(duration, Color3B{r, g, b});
}

bool TintTo::init(float duration, const Color3B& color) {
    initWithDuration(duration);
    _to = color;
    return true;
}

TintTo* TintTo::clone() const {
    return TintTo::create(_duration, _to);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

// The three channels share one t and are rounded and clamped separately.
void TintTo::update(float t) {
    if (_target != nullptr) {
        _target->setColor(
            Color3B{mix(_from.r, _to.r, t), mix(_from.g, _to.g, t), mix(_from.b, _to.b, t)});
    }
}

}  // namespace mf
