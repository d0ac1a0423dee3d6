/*
 * Turns raw touches into events on a node and offers them to its ancestors. One touch at a time
 * takes the widget from Idle to Tracking; an ancestor that takes the touch over calls
 * cancelTouch(), which leaves it Forwarding: silent itself, but still passing events up until the
 * release brings it back to Idle. On a move the ancestors hear first; at the start and the end the
 * widget's own callbacks run first. Those callbacks may release the widget, so the handlers hold a
 * reference to it while they run.
 */
#include "engine/ui/Widget.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"

namespace mf::ui {

Widget* Widget::create() {
    return createRef<Widget>();
}

bool Widget::init() {
    _anchorPoint = Vec2(0.5f, 0.5f);
    _cascadeOpacity = true;
    _cascadeColor = true;
    return true;
}

Widget::~Widget() {
    // The listener's lambdas hold a bare `this`, so it must leave the dispatcher before the widget
    // is gone.
    if (_listener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener.get());
    }
}

// A file of that name wins; the frame cache is asked when there is none. With no sprite or an
// empty name nothing is changed and the result is false.
bool Widget::loadPicture(Sprite* sprite, const std::string& name) {
    if (sprite == nullptr || name.empty()) {
        return false;
    }
    if (!FileUtils::getInstance()->isFileExist(name)) {
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            sprite->setSpriteFrame(f);
            return true;
        }
    }
    // The texture cache logs a missing picture once and hands out its placeholder.
    sprite->setTexture(name);
    return !sprite->getTexture()->isPlaceholder();
}

void Widget::setTouchEnabled(bool on) {
    if (on == _touchEnabled) {
        return;
    }
    _touchEnabled = on;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (on) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(_swallowTouches);
        l->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
        l->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
        l->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
        l->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
        _listener = l;
        dispatcher->addEventListenerWithSceneGraphPriority(l, this);
    } else {
        if (_listener) {
            dispatcher->removeEventListener(_listener.get());
            _listener.reset();
        }
        if (_phase == Phase::Tracking) {
            cancelTouch();
        }
        // cancelTouch() leaves the phase at Forwarding, and with the listener gone no release will
        // come to end it. Without this reset onTouchBegan() would refuse touches once they are
        // enabled again.
        _phase = Phase::Idle;
    }
}

void Widget::setSwallowTouches(bool on) {
    // Kept for later as well, since turning touches on makes a new listener that reads this flag.
    _swallowTouches = on;
    if (_listener) {
        _listener->setSwallowTouches(on);
    }
}

void Widget::setEnabled(bool on) {
    changeTo(_enabled, on);
    // This replaces a look chosen earlier with setBright().
    setBright(on);
}

void Widget::setBright(bool on) {
    if (_bright != on) {
        _bright = on;
        noteDrawChange();
        onPressStateChanged();
    }
}

void Widget::setHighlighted(bool on) {
    if (_highlighted != on) {
        _highlighted = on;
        noteDrawChange();
        onPressStateChanged();
    }
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    const Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(p);
}

bool Widget::isVisibleInTree() const {
    for (const Node* n = this; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

bool Widget::isClippedIn(const Vec2& worldPoint) const {
    // Starts at the parent, as the widget's own rectangle is left to hitTest(). Plain nodes and
    // widgets that do not clip are passed over.
    for (const Node* n = getParent(); n != nullptr; n = n->getParent()) {
        const auto* w = dynamic_cast<const Widget*>(n);
        if (w != nullptr && w->isClippingChildren() && !w->hitTest(worldPoint)) {
            return false;
        }
    }
    return true;
}

void Widget::onExit() {
    Node::onExit();
    // With the phase Idle, later events of the dropped touch are ignored. The pressed look is
    // still reset, so the widget does not come back highlighted.
    _phase = Phase::Idle;
    _touchId = -1;
    setHighlighted(false);
}

void Widget::emit(TouchEventType type) {
    if (_touchCallback) {
        _touchCallback(this, type);
    }
}

void Widget::cancelTouch() {
    if (_phase != Phase::Tracking) {
        return;
    }
    RefPtr<Widget> keep(this);
    // Set before the callback, so that a nested call returns at once. It is not Idle, so
    // finishTouch() still accepts the release.
    _phase = Phase::Forwarding;
    setHighlighted(false);
    emit(TouchEventType::CANCELED);
}

void Widget::propagateTouchEvent(TouchEventType type, Touch* touch) {
    // The qualified call skips an override in this widget's own class: a scroll view must not take
    // its own touch for a descendant's. The event thus goes straight to the nearest widget above.
    Widget::interceptTouchEvent(type, this, touch);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // The flag belongs to the widget the event has reached, so an ancestor with it off stops the
    // climb here too. `sender` stays the widget that was touched.
    if (!_propagateTouchEvents) {
        return;
    }
    // Handed on to the nearest ancestor widget, which may act on it (a scroll view does).
    for (Node* n = getParent(); n != nullptr; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n)) {
            w->interceptTouchEvent(type, sender, touch);
            return;
        }
    }
}

bool Widget::onTouchBegan(Touch* touch) {
    // A second finger is refused until the first is done: with touch 3 in progress, a start from
    // touch 5 returns false.
    if (_phase != Phase::Idle || !_enabled || !_touchEnabled || !isRunning()) {
        return false;
    }
    const Vec2 p = touch->getLocation();
    if (!isVisibleInTree() || !hitTest(p) || !isClippedIn(p)) {
        return false;
    }
    RefPtr<Widget> keep(this);
    _phase = Phase::Tracking;
    _touchId = touch->getId();
    _touchBeganPosition = p;
    _touchMovePosition = p;
    setHighlighted(true);
    emit(TouchEventType::BEGAN);
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    if (_phase == Phase::Idle || touch->getId() != _touchId) {
        return;
    }
    RefPtr<Widget> keep(this);
    _touchMovePosition = touch->getLocation();
    // The ancestors see the move first: a scroll view may take the touch away.
    propagateTouchEvent(TouchEventType::MOVED, touch);
    // An ancestor may have called cancelTouch() during the step above; neither the look nor the
    // callback must then follow the finger.
    if (_phase == Phase::Tracking) {
        setHighlighted(hitTest(_touchMovePosition) && isClippedIn(_touchMovePosition));
        emit(TouchEventType::MOVED);
    }
}

bool Widget::finishTouch(Touch* touch, bool& tracking) {
    if (_phase == Phase::Idle || touch->getId() != _touchId) {
        return false;
    }
    // Read before the reset, as the phase alone tells a touch still held from one taken over.
    tracking = _phase == Phase::Tracking;
    _phase = Phase::Idle;
    _touchId = -1;
    _touchEndPosition = touch->getLocation();
    return true;
}

void Widget::onTouchEnded(Touch* touch) {
    RefPtr<Widget> keep(this);
    bool tracking = false;
    if (!finishTouch(touch, tracking)) {
        return;
    }
    if (tracking) {
        // Worked out before the callbacks run, since one of them may hide, move or disable the
        // widget.
        const bool inside = hitTest(_touchEndPosition) && isClippedIn(_touchEndPosition) &&
                            _enabled && isVisibleInTree();
        setHighlighted(false);
        if (inside) {
            emit(TouchEventType::ENDED);
            if (_clickCallback) {
                _clickCallback(this);
            }
            onReleasedInside();
        } else {
            emit(TouchEventType::CANCELED);
        }
    }
    // Sent for a taken-over touch too, so that the ancestor that took it learns of the release.
    propagateTouchEvent(TouchEventType::ENDED, touch);
}

void Widget::onTouchCancelled(Touch* touch) {
    RefPtr<Widget> keep(this);
    bool tracking = false;
    if (!finishTouch(touch, tracking)) {
        return;
    }
    if (tracking) {
        setHighlighted(false);
        emit(TouchEventType::CANCELED);
    }
    propagateTouchEvent(TouchEventType::CANCELED, touch);
}

}  // namespace mf::ui
