#pragma once

#include "engine/scene/Node.h"

namespace mf {

// The root of a running node tree. Its content size is the design size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }
};

// A full-screen container for a screen's content.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }
};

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
