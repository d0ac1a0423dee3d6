#pragma once

#include <deque>
#include <functional>

#include "engine/ui/Widget.h"

namespace mf::ui {

enum class ScrollViewEventType {
    SCROLL_TO_TOP,
    SCROLL_TO_BOTTOM,
    SCROLL_TO_LEFT,
    SCROLL_TO_RIGHT,
    SCROLLING,
    BOUNCE_TOP,
    BOUNCE_BOTTOM,
    BOUNCE_LEFT,
    BOUNCE_RIGHT,
    CONTAINER_MOVED,
    SCROLLING_BEGAN,
    SCROLLING_ENDED,
    AUTOSCROLL_ENDED,
};

// A window onto an inner container larger than itself, moved by dragging (with inertia after
// a fling) or by code. The view's content rectangle (anchored at its bottom left) is the
// window; the inner container's position is its bottom-left corner in the view, so a
// horizontal x runs from 0 (the start) down to view width − inner width (the end).
//
// Touches are on from creation. Children added to the view go into the inner container. Descendant
// widgets outside the window take no touch. With clipping on (the default) the children of the
// inner container are drawn cut to the window (to its axis-aligned bounds on screen, should the
// view be turned), inside any clip already in force, and those wholly outside it are skipped. A
// drag that begins on a child widget is taken over by the view once it has moved
// kDragThreshold units along a scrolling axis; the child then gets CANCELED.
//
// Every change of the inner position reports SCROLLING then CONTAINER_MOVED; reaching an
// edge reports SCROLL_TO_LEFT (and the like) once per arrival. With bouncing off the inner
// container never leaves its range; with it on a drag may pull past an edge and the
// container springs back (BOUNCE_LEFT and the like) when released.
class ScrollView : public Widget {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    using EventCallback = std::function<void(Ref* sender, ScrollViewEventType type)>;

    static constexpr float kDragThreshold = 10.0f;

    static ScrollView* create();
    bool init() override;

    void setDirection(Direction d) { _direction = d; }
    Direction getDirection() const { return _direction; }

    Widget* getInnerContainer() const { return _inner; }
    void setInnerContainerSize(const Size& s);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& p);
    Vec2 getInnerContainerPosition() const;
    // The part of the inner container shown, in the inner container's space.
    Rect getVisibleRect() const;

    void setBounceEnabled(bool on) { _bounceEnabled = on; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool on) { _inertiaEnabled = on; }
    // How a fling carries on: its speed at release times `gain`, at most `maxSpeed` (units per
    // second), slowing down by the same friction, so that it travels in proportion to the
    // finger's speed up to a cap. The defaults (1, no cap) glide a third of the release speed.
    void setFling(float gain, float maxSpeed) {
        _flingGain = gain;
        _flingMaxSpeed = maxSpeed;
    }
    bool isInertiaScrollEnabled() const { return _inertiaEnabled; }
    void setClippingEnabled(bool on) { changeTo(_clipping, on); }
    bool isClippingEnabled() const { return _clipping; }
    bool isClippingChildren() const override { return _clipping; }

    // Percent 0 is the start (left, or top), 100 the end (right, or bottom).
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentVertical(float percent);
    void jumpToLeft() { jumpToPercentHorizontal(0); }
    void jumpToRight() { jumpToPercentHorizontal(100); }
    // Moves there over `time` seconds (easing out when attenuated), then AUTOSCROLL_ENDED.
    void scrollToPercentHorizontal(float percent, float time, bool attenuated = true);
    void scrollToPercentVertical(float percent, float time, bool attenuated = true);
    void scrollToLeft(float time, bool attenuated = true) {
        scrollToPercentHorizontal(0, time, attenuated);
    }
    void scrollToRight(float time, bool attenuated = true) {
        scrollToPercentHorizontal(100, time, attenuated);
    }
    // Stops a scroll by code, a fling or a spring-back where it is.
    void stopAutoScroll();
    bool isAutoScrolling() const { return _motion != Motion::None; }
    bool isDragging() const { return _dragging; }

    void addEventListener(EventCallback callback) { _eventCallback = std::move(callback); }

    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void setContentSize(const Size& s) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    const char* typeName() const override { return "ScrollView"; }

protected:
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

private:
    enum class Motion { None, Inertia, Auto };
    struct Sample {
        double time;
        Vec2 position;
    };

    Vec2 minPosition() const;  // the lowest x and y the container may take
    Vec2 clampPosition(const Vec2& p) const;
    Vec2 axisMask() const;
    // Moves the container, reports the events; with `clamp` it stays inside its range.
    void moveInnerTo(const Vec2& p, bool clamp);
    void reportEdges(const Vec2& before, const Vec2& after);
    void emitEvent(ScrollViewEventType type);
    void startAutoScroll(const Vec2& target, float time, bool attenuated);
    void startBounceBack();

    void handlePress(Touch* touch);
    void handleMove(Touch* touch, Widget* sender);
    void handleRelease(Touch* touch);

    Widget* _inner = nullptr;  // a child of the view
    Direction _direction = Direction::HORIZONTAL;
    bool _bounceEnabled = false;
    bool _inertiaEnabled = true;
    float _flingGain = 1;
    float _flingMaxSpeed = 0;  // 0: no cap
    bool _clipping = true;
    EventCallback _eventCallback;

    double _clock = 0;
    bool _pressed = false;
    int _pressTouchId = -1;
    bool _dragging = false;
    Vec2 _pressLocal;  // where the touch began, in the view's space
    Vec2 _lastLocal;
    std::deque<Sample> _samples;

    Motion _motion = Motion::None;
    Vec2 _velocity;  // units per second, for inertia
    Vec2 _autoFrom;
    Vec2 _autoTo;
    float _autoTime = 0;
    float _autoElapsed = 0;
    bool _autoAttenuated = true;
    bool _autoIsBounce = false;
};

}  // namespace mf::ui
