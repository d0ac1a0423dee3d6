/*
 * Adds no fields of its own: colour, alpha and size live in inherited members, and draw turns them
 * into a filled rectangle.
 */
#pragma once

#include "engine/scene/Scene.h"

namespace mf {

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(const DrawState& self) override;
    const char* typeName() const override { return "LayerColor"; }
};

}  // namespace mf
