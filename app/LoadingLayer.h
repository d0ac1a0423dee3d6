#pragma once

#include "engine/scene/Scene.h"

// The first screen: the launch picture while the saved progress is opened and every sound is
// preloaded; then the welcome scene.
class LoadingLayer : public mf::Layer {
public:
    // The picture it shows.
    static constexpr const char* kPicture = "launch.png";

    static mf::Scene* scene();
    static LoadingLayer* create();
    bool init() override;
    void onEnter() override;
    void loadRes(float dt);
    const char* typeName() const override { return "LoadingLayer"; }
};
