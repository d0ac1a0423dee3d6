#pragma once

#include <memory>

#include "engine/scene/Scene.h"
#include "engine/ui/KeyFocus.h"

class ModelLayer;

// The welcome screen: the animated logo and the play button that leads to the level map. The
// back key asks whether to leave; a second back key leaves without asking again.
class WelcomeScene : public mf::Layer {
public:
    static mf::Scene* createScene();
    static WelcomeScene* create();
    bool init() override;
    // The "welcome" section of the state dump while the scene runs.
    void onEnter() override;
    void onExit() override;
    void onKeyReleased(int keyCode);
    void exitLayerExitCallback();
    // The exit dialog's layer while one is attached (also when it is hidden).
    ModelLayer* getExitLayer() const { return _exitLayer; }
    // The arrows, Enter and Space over the screen's buttons.
    const mf::ui::KeyFocus& keyFocus() const { return *_focus; }
    const char* typeName() const override { return "WelcomeScene"; }

private:
    void animateLogo(mf::Node* logo);
    void addPlayButton();

    ModelLayer* _exitLayer = nullptr;
    bool _leaving = false;  // the map has been asked for
    std::unique_ptr<mf::ui::KeyFocus> _focus = std::make_unique<mf::ui::KeyFocus>(this);
};
