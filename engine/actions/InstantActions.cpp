/*
 * Actions that do their whole work in a single update and ignore the fraction they are given.
 * Those that change the node do nothing without a target. The ones that call out, to a function or
 * to the node's removal, may bring about their own release, so they hold what they need in locals
 * and touch no member after the call.
 */
#include "engine/actions/InstantActions.h"

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace mf {

Place* Place::create(const Vec2& position) {
    return createRef<Place>(position);
}

bool Place::init(const Vec2& position) {
    _position = position;
    return true;
}

Place* Place::clone() const {
    return Place::create(_position);
}

void Place::update(float t) {
    if (_target != nullptr) {
        _target->setPosition(_position);
    }
}

Show* Show::create() {
    return createRef<Show>();
}

Show* Show::clone() const {
    return Show::create();
}

// A plain swap: it hides the node even if the node was already visible before the show.
ActionInstant* Show::reverse() const {
    return Hide::create();
}

void Show::update(float t) {
    if (_target != nullptr) {
        _target->setVisible(true);
    }
}

Hide* Hide::create() {
    return createRef<Hide>();
}

Hide* Hide::clone() const {
    return Hide::create();
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

void Hide::update(float t) {
    if (_target != nullptr) {
        _target->setVisible(false);
    }
}

CallFunc* CallFunc::create(std::function<void()> func) {
    return createRef<CallFunc>(std::move(func));
}

bool CallFunc::init(std::function<void()> func) {
    _func = std::move(func);
    return true;
}

// Copies the function with its captures: values captured by copy are duplicated, while captured
// pointers and references still lead to the same objects.
CallFunc* CallFunc::clone() const {
    return CallFunc::create(_func);
}

void CallFunc::update(float t) {
    if (_func) {
        // A copy: the call may stop and release this action.
        auto func = _func;
        func();
    }
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> func) {
    return createRef<CallFuncN>(std::move(func));
}

bool CallFuncN::init(std::function<void(Node*)> func) {
    _func = std::move(func);
    return true;
}

CallFuncN* CallFuncN::clone() const {
    return CallFuncN::create(_func);
}

void CallFuncN::update(float t) {
    if (_func) {
        // Copied for the same reason as in CallFunc: destroying a function object while it runs
        // would destroy its captures under it.
        auto func = _func;
        // The target is passed as it is, so the function gets null if the action has none.
        func(_target);
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createRef<RemoveSelf>(cleanup);
}

bool RemoveSelf::init(bool cleanup) {
    _cleanup = cleanup;
    return true;
}

RemoveSelf* RemoveSelf::clone() const {
    return RemoveSelf::create(_cleanup);
}

void RemoveSelf::update(float t) {
    if (_target == nullptr) {
        return;
    }
    // Removal with clean-up stops this very action; keep the node for the call.
    RefPtr<Node> node(_target);
    // The flag is read before the call starts; afterwards only the local reference is used, and
    // the node may be destroyed when it goes out of scope.
    node->removeFromParentAndCleanup(_cleanup);
}

}  // namespace mf
