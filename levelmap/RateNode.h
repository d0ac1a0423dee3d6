#pragma once

#include "engine/scene/Node.h"

// The "rate the game" dialog of the level map. The first rating pays 500 gold.
class RateNode : public mf::Node {
public:
    static RateNode* create();
    bool init() override;
    const char* typeName() const override { return "RateNode"; }

private:
    mf::Node* _root = nullptr;
};
