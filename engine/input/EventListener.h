#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/input/Touch.h"

namespace mf {

class Node;

// Base of the listeners. A listener attached to a node is asked only while that node is
// running; it goes when the node is destroyed.
class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard };
    Type getType() const { return _type; }
    Node* getAssociatedNode() const { return _node; }
    void setEnabled(bool on) { _enabled = on; }
    bool isEnabled() const { return _enabled; }
    int getFixedPriority() const { return _fixedPriority; }
    bool isRegistered() const { return _registered; }

protected:
    explicit EventListener(Type t) : _type(t) {}

private:
    friend class EventDispatcher;
    Type _type;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    bool _enabled = true;
    bool _registered = false;
    bool _removed = false;
};

// Touches one at a time. `onTouchBegan` claims a touch by answering true; only the claiming
// listener then gets that touch's moved, ended and cancelled events. With swallowing on, a
// claimed touch is not offered to listeners behind this one.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }
    void setSwallowTouches(bool on) { _swallow = on; }
    bool isSwallowTouches() const { return _swallow; }

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

private:
    bool _swallow = false;
};

// Key presses and releases, front-most listener first. With swallowing on, a key event that
// reaches this listener is offered to no listener behind it (a dialog keeps the back key from
// the screen below).
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    bool init() { return true; }
    void setSwallowKeys(bool on) { _swallow = on; }
    bool isSwallowKeys() const { return _swallow; }
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;

    EventListenerKeyboard() : EventListener(Type::Keyboard) {}

private:
    bool _swallow = false;
};

}  // namespace mf
