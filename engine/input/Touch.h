#pragma once

#include "engine/base/Types.h"

namespace mf {

// One finger (or the mouse) on the screen, in design coordinates.
class Touch {
public:
    Touch(int id, const Vec2& start) : _id(id), _start(start), _previous(start), _location(start) {}
    int getId() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }
    void moveTo(const Vec2& p) {
        _previous = _location;
        _location = p;
    }

private:
    int _id;
    Vec2 _start;
    Vec2 _previous;
    Vec2 _location;
};

// The keys the game reacts to, whatever sends them (a keyboard, a controller, a script).
enum class KeyCode {
    Unknown = 0,
    Back = 6,  // the device back key (Escape on the desktop)
    Enter,
    Space,
    F12,
    Left,
    Right,
    Up,
    Down,
    Backspace,
    Tab,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
};

}  // namespace mf
