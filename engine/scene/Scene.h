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

}  // namespace mf
