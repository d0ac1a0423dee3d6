/*
 * Declares actions that take a node's opacity or colour from its present value to a given one.
 * FadeIn and FadeOut are FadeTo with the end fixed at 255 or 0, and differ from it in being
 * reversible.
 */
#pragma once

#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace mf {

// Changes the node's opacity to a value (0 to 255).
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    // No reverse: the opacity to go back to is known only once the action has started.
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    uint8_t getTargetOpacity() const { return _to; }

    FadeTo() = default;

protected:
    uint8_t _to = 255;
    // Set from the node in startWithTarget; the default has no effect on a started fade.
    uint8_t _from = 255;
};

// Fades to fully opaque.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    // Goes to 0, not to the opacity from which this fade began.
    FadeTo* reverse() const override;  // a fade-out
    FadeIn() = default;
};

// Fades to fully transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // a fade-in
    FadeOut() = default;
};

// Changes the node's colour to a colour.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    bool init(float duration, const Color3B& color);

    TintTo* clone() const override;
    // Null for the same reason as in FadeTo: the starting colour isn't known yet.
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    TintTo() = default;

private:
    Color3B _to;
    Color3B _from;
};

}  // namespace mf
