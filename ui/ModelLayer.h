#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"

// The holder of every dialog: a full-screen layer that darkens what lies below, swallows every
// touch so nothing underneath reacts, holds one dialog (the model node) and closes itself when
// the player taps outside that dialog. The dialog's own widgets lie above the layer, so they
// are asked first and keep their taps.
class ModelLayer : public mf::Layer {
public:
    static ModelLayer* create();
    bool init() override;

    void enableBk(bool on);
    // What an outside tap does: remove the layer (true, the default) or only hide it.
    void enableModelRemove(bool on) { _removeOnOutsideTap = on; }
    bool isModelRemove() const { return _removeOnOutsideTap; }
    void addModelNode(mf::Node* node, const mf::Vec2& position);
    mf::Node* getModelNode() const { return _modelNode; }
    // The model node's rectangle in the layer's space (rotation ignored); empty without one.
    mf::Rect getModelRect() const;
    // Called when the layer leaves the scene.
    void setExitCallback(std::function<void()> cb) { _exitCallback = std::move(cb); }

    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "ModelLayer"; }

    bool onTouchBegan(mf::Touch* touch);
    void onTouchMoved(mf::Touch* touch);
    void onTouchEnded(mf::Touch* touch);

private:
    mf::LayerColor* _background = nullptr;
    mf::Node* _modelNode = nullptr;
    bool _removeOnOutsideTap = true;
    std::function<void()> _exitCallback;
    // Kept so that a layer whose listener was dropped (all listeners go when the director is
    // reset) registers a new one when it enters a scene again.
    mf::RefPtr<mf::EventListenerTouchOneByOne> _listener;
};
