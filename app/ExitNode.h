#pragma once

#include "engine/scene/Node.h"

// The "leave the game?" dialog of the welcome scene.
class ExitNode : public mf::Node {
public:
    static ExitNode* create();
    bool init() override;
    const char* typeName() const override { return "ExitNode"; }

private:
    mf::Node* _root = nullptr;
};
