#pragma once

#include "engine/actions/Action.h"

namespace mf {

// Scales the node to a scale, the same on both axes or one per axis.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);

    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    ScaleTo() = default;

protected:
    float _endX = 1;
    float _endY = 1;
    float _startX = 1;
    float _startY = 1;
    float _deltaX = 0;
    float _deltaY = 0;
    float _finalX = 1;  // where the node ends, exactly
    float _finalY = 1;
};

// Multiplies the node's scale by a factor (or one per axis).
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);

    ScaleBy* clone() const override;
    // Divides by the factor again; none when a factor is zero.
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

    ScaleBy() = default;
};

}  // namespace mf
