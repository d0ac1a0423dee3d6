#pragma once

#include <functional>
#include <string>

#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"

namespace mf {
class Sprite;
}

namespace mf::ui {

enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };

// A node that takes touches. With touches enabled it owns a one-by-one listener at
// scene-graph priority (front-most widget first) that swallows by default. A touch begins on
// the widget when the point lies inside its content rectangle, the widget is enabled, and the
// widget and every ancestor are visible (and the point is inside every clipping ancestor).
// The touch then reports BEGAN, MOVED while it moves, and ENDED when it is released inside
// the widget or CANCELED when released outside (or taken away by a scroll view, or cancelled
// by the system). Widgets cascade their opacity and colour to their children.
//
// Every touch event is also offered to the nearest widget ancestor (`interceptTouchEvent`),
// so that a scroll view can take over a drag that began on one of its children.
class Widget : public Node {
public:
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    bool init() override;
    ~Widget() override;

    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setSwallowTouches(bool on);
    bool isSwallowTouches() const { return _swallowTouches; }
    // A disabled widget takes no touch; it also shows its disabled look.
    virtual void setEnabled(bool on);
    bool isEnabled() const { return _enabled; }
    // Normal or greyed-out look, independent of touches.
    void setBright(bool on);
    bool isBright() const { return _bright; }
    // Pressed look; set while a touch is held inside the widget.
    void setHighlighted(bool on);
    bool isHighlighted() const { return _highlighted; }
    // Whether touch events are offered to the widget ancestors (on by default).
    void setPropagateTouchEvents(bool on) { _propagateTouchEvents = on; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }

    void addTouchEventListener(TouchCallback callback) { _touchCallback = std::move(callback); }
    // Called after ENDED (a release inside the widget).
    void addClickEventListener(ClickCallback callback) { _clickCallback = std::move(callback); }

    // True when the design-space point lies inside the content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // True when the widget and all its ancestors are visible.
    bool isVisibleInTree() const;
    // True when every clipping ancestor contains the point.
    bool isClippedIn(const Vec2& worldPoint) const;
    // Ends the touch in progress on this widget with CANCELED; its later events still reach
    // the ancestors.
    void cancelTouch();
    bool isTouchInProgress() const { return _phase == Phase::Tracking; }

    Vec2 getTouchBeganPosition() const { return _touchBeganPosition; }
    Vec2 getTouchMovePosition() const { return _touchMovePosition; }
    Vec2 getTouchEndPosition() const { return _touchEndPosition; }

    // Whether descendants outside the content rectangle are hidden and untouchable.
    virtual bool isClippingChildren() const { return false; }

    // A touch event of a descendant widget. By default passed on up the tree.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    // Leaving the scene drops a touch in progress without reporting it.
    void onExit() override;
    const char* typeName() const override { return "Widget"; }

    // Loads a picture into a sprite: a frame of a loaded sheet, else a pack file. False (and
    // the sprite keeps or gets the placeholder) when neither exists.
    static bool loadPicture(Sprite* sprite, const std::string& name);

protected:
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

    // Look changes (pictures of buttons and check boxes).
    virtual void onPressStateChanged() {}
    // A release inside the widget, after ENDED was reported.
    virtual void onReleasedInside() {}

    void propagateTouchEvent(TouchEventType type, Touch* touch);
    void emit(TouchEventType type);

    bool _touchEnabled = false;
    bool _swallowTouches = true;
    bool _enabled = true;
    bool _bright = true;
    bool _highlighted = false;
    bool _propagateTouchEvents = true;

private:
    enum class Phase { Idle, Tracking, Forwarding };
    // Ends this widget's touch; false when `touch` is not its touch. `tracking`: whether the
    // widget still had it (it had not been taken over by an ancestor).
    bool finishTouch(Touch* touch, bool& tracking);
    RefPtr<EventListenerTouchOneByOne> _listener;
    TouchCallback _touchCallback;
    ClickCallback _clickCallback;
    Phase _phase = Phase::Idle;
    int _touchId = -1;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
};

}  // namespace mf::ui
