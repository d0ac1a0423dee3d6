/*
 * Scrolls an inner container behind a window of the view's own size. Children added to the view go
 * into the container, and touches on the view or passed on by a child meet in the same press, move
 * and release handlers. A release ends in a bounce back, a fling or a stop; `_motion` says which
 * movement `update` carries on each frame. Scrolling goes through `moveInnerTo`, which reports the
 * move and any edge reached. `init` has to run first, since most methods use the container
 * unchecked.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace mf::ui {

namespace {

// Positions this close to an edge count as on it, so rounding does not hide an arrival.
constexpr float kEdgeEpsilon = 0.01f;
constexpr double kVelocityWindow = 0.1;  // seconds of movement that make a fling
constexpr float kFlingMinSpeed = 30.0f;  // units per second
constexpr float kStopSpeed = 15.0f;
constexpr float kFriction = 3.0f;  // exponential slow-down of a fling, per second
// Past an edge a fling dies quickly: 0.1 seconds leave about 8% of its speed, against about 74%
// under `kFriction`.
constexpr float kOverscrollFriction = 25.0f;
constexpr float kBounceBackTime = 0.3f;

// The rectangle covered by a subtree, in the space that `toSpace` maps the node into. Nodes
// without a size count as their origin point.
void extendBounds(const Node* n, const Mat4& toSpace, Rect& bounds, bool& any) {
    if (!n->isVisible()) {
        return;
    }
    const Mat4 m = toSpace * n->getNodeToParentTransform();
    const Size s = n->getContentSize();
    const Rect own = m.transformRect(Rect(0, 0, s.width, s.height));
    // The first rectangle replaces the empty starting one; a union with that would stretch the
    // bounds to the origin.
    bounds = any ? bounds.unionWithRect(own) : own;
    any = true;
    for (const Node* c : n->getChildren()) {
        extendBounds(c, m, bounds, any);
    }
}

// The inner container: draws only the children whose subtree reaches into the window, and
// clips them to it, so that a child across the edge is cut there.
class ScrollInner : public Widget {
public:
    static ScrollInner* create() { return createRef<ScrollInner>(); }
    bool init() override {
        Widget::init();
        // With this anchor the container's position is its lower left corner, which the view's
        // range of positions relies on.
        setAnchorPoint(Vec2(0, 0));
        return true;
    }
    const char* typeName() const override { return "ScrollInner"; }

    void visit(const DrawState& parent) override {
        auto* view = dynamic_cast<ScrollView*>(getParent());
        if (!isVisible()) {
            return;
        }
        if (view == nullptr || !view->isClippingEnabled()) {
            Widget::visit(parent);
            return;
        }
        // `parent` is the view's own state: its transform maps the window into design space.
        const Size& viewSize = view->getContentSize();
        const ScopedClip clip(parent.renderer, parent.transform.transformRect(
                                                   Rect(0, 0, viewSize.width, viewSize.height)));
        // The window is in the container's space, the one the children's transforms map into, so
        // the two can be compared directly.
        const Rect window = view->getVisibleRect();
        DrawState self;
        DrawState down;
        drawStates(parent, self, down);
        // This path does not go through the base class's `visit`, so it has to put the children in
        // drawing order itself.
        sortAllChildren();
        for (Node* child : getChildren()) {
            if (!child->isVisible()) {
                continue;
            }
            // A child whose own rectangle reaches into the window is drawn without the walk
            // over its subtree (the map's slices, every frame): the subtree's can only be larger.
            const Size s = child->getContentSize();
            const Rect own =
                child->getNodeToParentTransform().transformRect(Rect(0, 0, s.width, s.height));
            bool reaches = own.intersectsRect(window);
            if (!reaches) {
                // A small or sizeless group whose origin lies outside may still hold pictures
                // inside the window, so its subtree is measured before it is skipped.
                Rect bounds;
                bool any = false;
                extendBounds(child, Mat4::identity(), bounds, any);
                reaches = any && bounds.intersectsRect(window);
            }
            if (reaches) {
                child->visit(down);
            }
        }
    }
};

}  // namespace

ScrollView* ScrollView::create() {
    return createRef<ScrollView>();
}

bool ScrollView::init() {
    if (!Widget::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0, 0));
    _inner = ScrollInner::create();
    // The base class's `addChild` is called by name because the view's own would add the container
    // to itself.
    Node::addChild(_inner, 0);
    setTouchEnabled(true);
    return true;
}

// --- children --------------------------------------------------------------------------------

void ScrollView::addChild(Node* child) {
    _inner->addChild(child);
}
void ScrollView::addChild(Node* child, int localZOrder) {
    _inner->addChild(child, localZOrder);
}
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    _inner->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    _inner->addChild(child, localZOrder, name);
}
void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container itself is refused silently, since the view cannot work without it; a child
    // attached directly to the view goes through the base class.
    if (child != nullptr && child->getParent() == _inner) {
        _inner->removeChild(child, cleanup);
    } else if (child != _inner) {
        Node::removeChild(child, cleanup);
    }
}
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    _inner->removeAllChildrenWithCleanup(cleanup);
}

// --- geometry --------------------------------------------------------------------------------

void ScrollView::setContentSize(const Size& s) {
    Widget::setContentSize(s);
    // The size can be set before `init` has made the container. Afterwards the container's size is
    // applied again, so that it grows with a larger view and its position is clamped to the new
    // range.
    if (_inner != nullptr) {
        setInnerContainerSize(_inner->getContentSize());
    }
}

const Size& ScrollView::getInnerContainerSize() const {
    return _inner->getContentSize();
}

void ScrollView::setInnerContainerSize(const Size& s) {
    const Size old = _inner->getContentSize();
    // The container is at least as large as the view on both axes, whatever was asked for.
    const Size size(std::max(s.width, _contentSize.width), std::max(s.height, _contentSize.height));
    _inner->setContentSize(size);
    // Keep the top edge where it was, as a list that grows downward would.
    Vec2 p = _inner->getPosition();
    // Growing from 400 to 600 high at y = -100 moves it to y = -300, so its top stays at 300. The
    // position is set directly, so no scroll events are sent.
    p.y += old.height - size.height;
    _inner->setPosition(clampPosition(p));
}

Vec2 ScrollView::getInnerContainerPosition() const {
    return _inner->getPosition();
}

void ScrollView::setInnerContainerPosition(const Vec2& p) {
    // The position is taken as given, even outside the scrolling range, and is reported like any
    // other move.
    moveInnerTo(p, false);
}

Rect ScrollView::getVisibleRect() const {
    const Vec2 p = _inner->getPosition();
    // A container at (-50, -120) shows the part of itself that starts at (50, 120).
    return Rect(-p.x, -p.y, _contentSize.width, _contentSize.height);
}

Vec2 ScrollView::minPosition() const {
    const Size inner = _inner->getContentSize();
    // Positions run from this minimum up to 0 on each axis: a view 300 high over a container 1000
    // high gives -700 to 0. An axis that fits gives 0 and cannot scroll. The outer `min` also
    // keeps the lower bound from exceeding 0, which `std::clamp` requires.
    return {std::min(0.0f, _contentSize.width - inner.width),
            std::min(0.0f, _contentSize.height - inner.height)};
}

Vec2 ScrollView::clampPosition(const Vec2& p) const {
    const Vec2 lo = minPosition();
    return {std::clamp(p.x, lo.x, 0.0f), std::clamp(p.y, lo.y, 0.0f)};
}

Vec2 ScrollView::axisMask() const {
    switch (_direction) {
        case Direction::HORIZONTAL:
            return {1, 0};
        case Direction::VERTICAL:
            return {0, 1};
        case Direction::BOTH:
            return {1, 1};
        case Direction::NONE:
            break;
    }
    return {0, 0};
}

// --- moving and events -----------------------------------------------------------------------

void ScrollView::emitEvent(ScrollViewEventType type) {
    if (_eventCallback) {
        _eventCallback(this, type);
    }
}

void ScrollView::moveInnerTo(const Vec2& target, bool clamp) {
    const Vec2 before = _inner->getPosition();
    const Vec2 after = clamp ? clampPosition(target) : target;
    // A move that changes nothing sends no events.
    if (after == before) {
        return;
    }
    // A listener may release the last outside reference to the view; this one keeps it alive until
    // the edges are reported.
    RefPtr<ScrollView> keep(this);
    _inner->setPosition(after);
    emitEvent(ScrollViewEventType::SCROLLING);
    emitEvent(ScrollViewEventType::CONTAINER_MOVED);
    reportEdges(before, after);
}

void ScrollView::reportEdges(const Vec2& before, const Vec2& after) {
    const Vec2 lo = minPosition();
    // An axis that cannot scroll is at both of its edges at once, so it is skipped. On the others
    // an edge is reported only on arrival, not again while the container rests on it or is pulled
    // further.
    if (lo.x < 0) {
        const bool wasLeft = before.x >= -kEdgeEpsilon, isLeft = after.x >= -kEdgeEpsilon;
        const bool wasRight = before.x <= lo.x + kEdgeEpsilon;
        const bool isRight = after.x <= lo.x + kEdgeEpsilon;
        if (isLeft && !wasLeft) {
            emitEvent(ScrollViewEventType::SCROLL_TO_LEFT);
        }
        if (isRight && !wasRight) {
            emitEvent(ScrollViewEventType::SCROLL_TO_RIGHT);
        }
    }
    if (lo.y < 0) {
        // The top of the container meets the top of the view at the lowest y.
        const bool wasTop = before.y <= lo.y + kEdgeEpsilon, isTop = after.y <= lo.y + kEdgeEpsilon;
        const bool wasBottom = before.y >= -kEdgeEpsilon, isBottom = after.y >= -kEdgeEpsilon;
        if (isTop && !wasTop) {
            emitEvent(ScrollViewEventType::SCROLL_TO_TOP);
        }
        if (isBottom && !wasBottom) {
            emitEvent(ScrollViewEventType::SCROLL_TO_BOTTOM);
        }
    }
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    const float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    moveInnerTo(Vec2(minPosition().x * f, _inner->getPositionY()), true);
}

void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    const float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // Percent counts down from the top, which is the lowest y: with a minimum of -700, 0 gives
    // -700, 25 gives -525 and 100 gives 0.
    moveInnerTo(Vec2(_inner->getPositionX(), minPosition().y * (1.0f - f)), true);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
    const float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    const Vec2 target(minPosition().x * f, _inner->getPositionY());
    // Without a duration the view jumps, but the end event is still sent, so a listener waiting
    // for it is served either way.
    if (time <= 0) {
        jumpToPercentHorizontal(percent);
        emitEvent(ScrollViewEventType::AUTOSCROLL_ENDED);
        return;
    }
    startAutoScroll(target, time, attenuated);
    _autoIsBounce = false;
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
    const float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    const Vec2 target(_inner->getPositionX(), minPosition().y * (1.0f - f));
    if (time <= 0) {
        jumpToPercentVertical(percent);
        emitEvent(ScrollViewEventType::AUTOSCROLL_ENDED);
        return;
    }
    startAutoScroll(target, time, attenuated);
    _autoIsBounce = false;
}

// `_autoIsBounce` is not set here; each caller sets it right after, or the flag of the previous
// scroll would decide which events end this one.
void ScrollView::startAutoScroll(const Vec2& target, float time, bool attenuated) {
    _motion = Motion::Auto;
    _autoFrom = _inner->getPosition();
    _autoTo = target;
    _autoTime = time;
    _autoElapsed = 0;
    _autoAttenuated = attenuated;
}

void ScrollView::startBounceBack() {
    const Vec2 p = _inner->getPosition();
    const Vec2 target = clampPosition(p);
    // Nothing to pull back: the scroll ends here, without a bounce event.
    if (target == p) {
        _motion = Motion::None;
        emitEvent(ScrollViewEventType::SCROLLING_ENDED);
        return;
    }
    const Vec2 lo = minPosition();
    // A positive x means the container was pulled right and left a gap at the view's left edge;
    // the other three cases follow the same pattern.
    if (p.x > 0) {
        emitEvent(ScrollViewEventType::BOUNCE_LEFT);
    } else if (p.x < lo.x) {
        emitEvent(ScrollViewEventType::BOUNCE_RIGHT);
    }
    if (p.y > 0) {
        emitEvent(ScrollViewEventType::BOUNCE_BOTTOM);
    } else if (p.y < lo.y) {
        emitEvent(ScrollViewEventType::BOUNCE_TOP);
    }
    startAutoScroll(target, kBounceBackTime, true);
    // Marks this movement as the tail of a drag or fling, so that `update` also sends
    // SCROLLING_ENDED when it arrives.
    _autoIsBounce = true;
}

void ScrollView::stopAutoScroll() {
    _motion = Motion::None;
    _velocity = Vec2();
}

void ScrollView::onEnter() {
    Widget::onEnter();
    // Updates are needed even while nothing moves, because they advance the clock that times the
    // touch samples.
    scheduleUpdate();
}

void ScrollView::onExit() {
    Widget::onExit();
    // A finger still down when the view leaves would otherwise hold `_pressed`, and later presses
    // would be ignored.
    _pressed = false;
    _dragging = false;
}

void ScrollView::update(float dt) {
    _clock += dt;
    if (_motion == Motion::Inertia) {
        const Vec2 p = _inner->getPosition();
        const bool outside = clampPosition(p) != p;
        // The exponential makes the slow-down depend on elapsed time rather than on the number of
        // frames.
        _velocity = _velocity * std::exp(-(outside ? kOverscrollFriction : kFriction) * dt);
        Vec2 next = p + _velocity * dt;
        if (!_bounceEnabled) {
            const Vec2 clamped = clampPosition(next);
            // The edge stops a fling dead.
            if (clamped.x != next.x) {
                _velocity.x = 0;
            }
            if (clamped.y != next.y) {
                _velocity.y = 0;
            }
            next = clamped;
        }
        RefPtr<ScrollView> keep(this);
        moveInnerTo(next, !_bounceEnabled);
        // Listeners ran during the move and may have stopped it or started another, so the state
        // is checked again before the fling is ended.
        if (_motion == Motion::Inertia && _velocity.length() < kStopSpeed) {
            // The state is cleared before the events go out, so a scroll started by a listener is
            // not overwritten.
            _motion = Motion::None;
            const Vec2 now = _inner->getPosition();
            if (_bounceEnabled && clampPosition(now) != now) {
                startBounceBack();
            } else {
                emitEvent(ScrollViewEventType::AUTOSCROLL_ENDED);
                emitEvent(ScrollViewEventType::SCROLLING_ENDED);
            }
        }
    } else if (_motion == Motion::Auto) {
        _autoElapsed += dt;
        // The floor on the duration avoids a division by zero, and the cap makes the last step
        // land exactly on the target.
        const float t = std::min(1.0f, _autoElapsed / std::max(_autoTime, 1e-6f));
        // The attenuated curve starts fast and eases out: at half the time it has covered 1 - 0.5
        // cubed = 0.875 of the way.
        const float e = _autoAttenuated ? 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t) : t;
        RefPtr<ScrollView> keep(this);
        // The path is not clamped, because a bounce starts outside the range.
        moveInnerTo(_autoFrom + (_autoTo - _autoFrom) * e, false);
        if (_motion == Motion::Auto && t >= 1.0f) {
            _motion = Motion::None;
            emitEvent(ScrollViewEventType::AUTOSCROLL_ENDED);
            if (_autoIsBounce) {
                emitEvent(ScrollViewEventType::SCROLLING_ENDED);
            }
        }
    }
}

// --- touches ---------------------------------------------------------------------------------

void ScrollView::handlePress(Touch* touch) {
    if (_pressed) {
        return;  // one finger drives the view
    }
    // Touching a moving view catches it: a fling, bounce or timed scroll stops where it is.
    stopAutoScroll();
    _pressed = true;
    _pressTouchId = touch->getId();
    _dragging = false;
    // Points are kept in the view's space; in the container's they would shift with the very
    // scrolling they cause.
    _pressLocal = convertToNodeSpace(touch->getLocation());
    _lastLocal = _pressLocal;
    _samples.clear();
    _samples.push_back({_clock, _pressLocal});
}

void ScrollView::handleMove(Touch* touch, Widget* sender) {
    if (!_pressed || touch->getId() != _pressTouchId) {
        return;
    }
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    if (local == _lastLocal) {
        return;  // the same move seen twice (a child that does not swallow)
    }
    const Vec2 mask = axisMask();
    if (!_dragging) {
        const Vec2 offset = local - _pressLocal;
        // Only movement along the allowed axes counts towards a drag, so a sideways swipe over a
        // vertical list remains a child's touch.
        const Vec2 along(offset.x * mask.x, offset.y * mask.y);
        if (along.length() < kDragThreshold) {
            return;
        }
        _dragging = true;
        // The child under the finger loses its touch once the drag begins, so that lifting the
        // finger does not press it as well.
        if (sender != nullptr) {
            sender->cancelTouch();
        }
        emitEvent(ScrollViewEventType::SCROLLING_BEGAN);
    }
    // `_lastLocal` stays at the press point until the threshold is passed, so the first step
    // covers the whole way since the press and the container catches up with the finger.
    Vec2 delta = local - _lastLocal;
    delta = Vec2(delta.x * mask.x, delta.y * mask.y);
    _lastLocal = local;
    const Vec2 p = _inner->getPosition();
    if (_bounceEnabled && clampPosition(p + delta) != p + delta) {
        delta = delta * 0.5f;  // pulling past an edge meets resistance
    }
    moveInnerTo(p + delta, !_bounceEnabled);
    _samples.push_back({_clock, local});
    // Samples older than 0.2 seconds, twice what a release looks at, are dropped so that a long
    // drag does not pile them up; the newest two stay.
    while (_samples.size() > 2 && _clock - _samples.front().time > kVelocityWindow * 2) {
        _samples.pop_front();
    }
}

void ScrollView::handleRelease(Touch* touch) {
    if (!_pressed || touch->getId() != _pressTouchId) {
        return;
    }
    _pressed = false;
    if (!_dragging) {
        return;  // a tap: nothing scrolled
    }
    _dragging = false;
    const Vec2 p = _inner->getPosition();
    // A container let go outside its range is pulled back at once, whatever speed the finger had.
    if (_bounceEnabled && clampPosition(p) != p) {
        startBounceBack();
        return;
    }
    Vec2 velocity;
    // A finger that rested for more than 0.1 seconds before lifting leaves no recent sample and
    // causes no fling.
    if (_inertiaEnabled && !_samples.empty() && _clock - _samples.back().time <= kVelocityWindow) {
        const Sample* first = &_samples.back();
        // Samples are in time order, so the first one within the window is the oldest that counts,
        // and the speed is averaged from there to the last.
        for (const Sample& s : _samples) {
            if (_clock - s.time <= kVelocityWindow) {
                first = &s;
                break;
            }
        }
        const Sample& last = _samples.back();
        // The clock advances once per update, so samples can share a time. The floor of one
        // sixtieth avoids a zero span: 12 units within one frame count as 720 per second.
        const double span = std::max(last.time - first->time, 1.0 / 60.0);
        const Vec2 mask = axisMask();
        const Vec2 moved = last.position - first->position;
        velocity = Vec2(float(moved.x / span) * mask.x, float(moved.y / span) * mask.y);
        const float speed = velocity.length();
        const float boosted = speed * _flingGain;
        const float capped = _flingMaxSpeed > 0 ? std::min(boosted, _flingMaxSpeed) : boosted;
        // Slow releases get no gain, which also keeps a zero speed out of the division. At speed
        // 400, gain 2 and maximum 600, the boosted 800 is capped and the velocity is scaled by
        // 1.5.
        if (speed >= kFlingMinSpeed && std::isfinite(capped)) {
            velocity = velocity * (capped / speed);
        }
    }
    // The speed is tested after the gain, so a gain below 1 can turn a weak fling into a plain
    // stop.
    if (velocity.length() >= kFlingMinSpeed) {
        _motion = Motion::Inertia;
        _velocity = velocity;
    } else {
        emitEvent(ScrollViewEventType::SCROLLING_ENDED);
    }
}

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!Widget::onTouchBegan(touch)) {
        return false;
    }
    handlePress(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    Widget::onTouchMoved(touch);
    // The touch belongs to the view itself, so there is no child to cancel.
    handleMove(touch, nullptr);
}

void ScrollView::onTouchEnded(Touch* touch) {
    Widget::onTouchEnded(touch);
    handleRelease(touch);
}

void ScrollView::onTouchCancelled(Touch* touch) {
    Widget::onTouchCancelled(touch);
    // A cancelled touch ends like a release, so a container pulled past its edge still returns and
    // the next press is accepted.
    handleRelease(touch);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    switch (type) {
        case TouchEventType::BEGAN:
            handlePress(touch);
            break;
        case TouchEventType::MOVED:
            // The child is passed along so that its touch can be cancelled when the movement
            // becomes a drag.
            handleMove(touch, sender);
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            handleRelease(touch);
            break;
    }
}

}  // namespace mf::ui
