/*
 * Runs the modal behaviour around one dialog: it claims touches and keys while in a scene, and
 * decides when the dialog closes. Outside taps and the back key meet in dismiss, which removes or
 * hides the layer, unless a back key action takes the key's place. Removal leads to onExit and the
 * exit callback, whereas hiding does not. The key listener's enabled state follows both visibility
 * and _takesBackKey, and is updated wherever either changes.
 */
#include "ui/ModelLayer.h"

#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/LayerColor.h"
#include "ui/MusicManager.h"

ModelLayer* ModelLayer::create() {
    return mf::createRef<ModelLayer>();
}

bool ModelLayer::init() {
    if (!mf::Layer::init()) {
        return false;
    }
    _background = mf::LayerColor::create(mf::Color4B{0, 0, 0, 150});
    addChild(_background);
    return true;
}

void ModelLayer::enableBk(bool on) {
    if (_background != nullptr) {
        _background->setVisible(on);
    }
}

void ModelLayer::addModelNode(mf::Node* node, const mf::Vec2& position) {
    if (node == nullptr) {
        return;
    }
    _modelNode = node;
    node->setPosition(position);
    addChild(node);
}

mf::Rect ModelLayer::getModelRect() const {
    if (_modelNode == nullptr) {
        return mf::Rect();
    }
    const mf::Size s = _modelNode->getContentSize();
    // The anchor is a fraction of the scaled size. A 400 by 300 node at scale 0.5, anchored in its
    // middle at (480, 320), gives a rectangle of 200 by 150 with its corner at (380, 245).
    const float w = s.width * _modelNode->getScaleX();
    const float h = s.height * _modelNode->getScaleY();
    const mf::Vec2 p = _modelNode->getPosition();
    const mf::Vec2 a = _modelNode->getAnchorPoint();
    return mf::Rect(p.x - w * a.x, p.y - h * a.y, w, h);
}

bool ModelLayer::isModelAppearing() const {
    return _modelNode != nullptr && _modelNode->getNumberOfRunningActions() > 0;
}

void ModelLayer::onEnter() {
    mf::Layer::onEnter();
    if (!_listener || !_listener->isRegistered()) {
        _listener = mf::EventListenerTouchOneByOne::create();
        _listener->setSwallowTouches(true);
        _listener->onTouchBegan = [this](mf::Touch* t) { return onTouchBegan(t); };
        _listener->onTouchMoved = [this](mf::Touch* t) { onTouchMoved(t); };
        _listener->onTouchEnded = [this](mf::Touch* t) { onTouchEnded(t); };
        mf::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            _listener.get(), this);
    }
    if (!_keys || !_keys->isRegistered()) {
        _keys = mf::EventListenerKeyboard::create();
        _keys->setSwallowKeys(true);
        _keys->setEnabled(_takesBackKey && isVisible());
        _keys->onKeyReleased = [this](mf::KeyCode k) { onKeyReleased(k); };
        // Presses go to the focus handler, while the back key acts on release in onKeyReleased.
        _keys->onKeyPressed = [this](mf::KeyCode k) { _focus->handle(k); };
        mf::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            _keys.get(), this);
    }
}

void ModelLayer::setVisible(bool on) {
    mf::Layer::setVisible(on);
    // There is no key listener before the first onEnter, which reads the same two conditions when
    // it creates one. Disabling it also stops the arrows, not just the back key.
    if (_keys) {
        _keys->setEnabled(_takesBackKey && on);
    }
}

void ModelLayer::enableBackKey(bool on) {
    _takesBackKey = on;
    if (_keys) {
        _keys->setEnabled(on && isVisible());
    }
}

void ModelLayer::onKeyReleased(mf::KeyCode key) {
    // With no dialog held, the back key does nothing here.
    if (key != mf::KeyCode::Back || _modelNode == nullptr) {
        return;
    }
    if (_backKeyAction) {
        auto action = _backKeyAction;  // it may end the layer
        action();
        return;
    }
    mf::log("ModelLayer: the back key closes the dialog");
    dismiss();
}

void ModelLayer::onExit() {
    mf::Layer::onExit();
    mf::log("ModelLayer::onExit");
    if (_exitCallback) {
        mf::log("ModelLayer::onExit _exitCallback is not null");
        // Calling a copy lets the handler clear or replace the callback while it runs.
        auto cb = _exitCallback;
        cb();
    }
}

bool ModelLayer::onTouchBegan(mf::Touch*) {
    mf::log("ModelLayer::onTouchesBegan");
    // Recorded at the start because the drop-in may finish before the finger lifts; checking only
    // at the end would let such a tap close the dialog.
    _touchBeganEarly = isModelAppearing();
    return true;
}

void ModelLayer::onTouchMoved(mf::Touch*) {
    mf::log("ModelLayer::onTouchesMoved");
}

void ModelLayer::onTouchEnded(mf::Touch* touch) {
    mf::log("ModelLayer::onTouchesEnded");
    if (_modelNode == nullptr) {
        return;
    }
    // The touch is converted to the layer's own space because getModelRect is built from the
    // dialog's position within this layer.
    const mf::Vec2 p = convertToNodeSpace(touch->getLocation());
    if (getModelRect().containsPoint(p)) {
        return;
    }
    if (_touchBeganEarly || isModelAppearing()) {
        mf::log("ModelLayer: a tap before the dialog has appeared closes nothing");
        _touchBeganEarly = false;
        return;
    }
    dismiss();
}

void ModelLayer::dismiss() {
    mf::Singleton<MusicManager>::getInstance()->PlayButton();
    if (_removeOnOutsideTap) {
        // Keep this layer alive until the handler returns.
        mf::RefPtr<ModelLayer> keep(this);
        removeFromParentAndCleanup(true);
    } else {
        setVisible(false);
    }
}
