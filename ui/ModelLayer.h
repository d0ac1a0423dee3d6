#pragma once

#include <functional>
#include <memory>

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/KeyFocus.h"

// The holder of every dialog: a full-screen layer that darkens what lies below, swallows every
// touch so nothing underneath reacts, holds one dialog (the model node) and closes itself when
// the player taps outside that dialog. The dialog's own widgets lie above the layer, so they
// are asked first and keep their taps. While the dialog still moves in (an action runs on it),
// an outside tap is swallowed but closes nothing: the second of two quick taps on the button
// that opened it must not dismiss it at once.
class ModelLayer : public mf::Layer {
public:
    static ModelLayer* create();
    bool init() override;

    void enableBk(bool on);
    // What an outside tap does: remove the layer (true, the default) or only hide it.
    void enableModelRemove(bool on) { _removeOnOutsideTap = on; }
    // Whether the back key closes the dialog as an outside tap does (true, the default). The
    // key goes to no screen below while the layer is shown and takes it.
    void enableBackKey(bool on);
    // What the back key does instead of closing the dialog (empty: it closes it). The layer
    // keeps the other keys, so the arrows still walk the dialog's buttons.
    void setBackKeyAction(std::function<void()> action) { _backKeyAction = std::move(action); }
    bool isModelRemove() const { return _removeOnOutsideTap; }
    void addModelNode(mf::Node* node, const mf::Vec2& position);
    mf::Node* getModelNode() const { return _modelNode; }
    // The model node's rectangle in the layer's space (rotation ignored); empty without one.
    mf::Rect getModelRect() const;
    // True while the model node still has an action running (it is dropping in).
    bool isModelAppearing() const;
    // Called when the layer leaves the scene.
    void setExitCallback(std::function<void()> cb) { _exitCallback = std::move(cb); }

    void onEnter() override;
    void onExit() override;
    // A hidden layer still swallows touches, but the back key belongs to the screen again.
    void setVisible(bool on) override;
    const char* typeName() const override { return "ModelLayer"; }

    bool onTouchBegan(mf::Touch* touch);
    void onTouchMoved(mf::Touch* touch);
    void onTouchEnded(mf::Touch* touch);
    void onKeyReleased(mf::KeyCode key);
    // The arrows, Enter and Space over the dialog's buttons.
    mf::ui::KeyFocus& keyFocus() { return *_focus; }
    const mf::ui::KeyFocus& keyFocus() const { return *_focus; }

private:
    // Removes or hides the layer, as an outside tap asks.
    void dismiss();

    mf::LayerColor* _background = nullptr;
    mf::Node* _modelNode = nullptr;
    std::unique_ptr<mf::ui::KeyFocus> _focus = std::make_unique<mf::ui::KeyFocus>(this);
    bool _removeOnOutsideTap = true;
    // Set when the current touch began while the dialog was still appearing.
    bool _touchBeganEarly = false;
    std::function<void()> _exitCallback;
    std::function<void()> _backKeyAction;
    // Kept so that a layer whose listener was dropped (all listeners go when the director is
    // reset) registers a new one when it enters a scene again.
    mf::RefPtr<mf::EventListenerTouchOneByOne> _listener;
    mf::RefPtr<mf::EventListenerKeyboard> _keys;
    bool _takesBackKey = true;
};
