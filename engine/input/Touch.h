#pragma once

#include <string_view>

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

enum class KeyCode {
    Unknown = 0,
    Back = 6,  // the device back key (Escape and Backspace on the desktop)
    Enter,
    Space,
    F12,
    Left,
    Right,
    Up,
    Down,
    Tab,
    // The digit and letter keys carry their character: KeyCode('0' + n), KeyCode('A' + n).
    Digit0 = '0',
    Digit9 = '9',
    LetterA = 'A',
    LetterZ = 'Z',
};

// The key of a letter ('h' or 'H'); Unknown for any other character.
KeyCode letterKey(char c);

// The key named by `name` as the desktop's key names spell them, in any case: "Escape",
// "Backspace" and "AC Back" (all the back key), "Return" or "Enter", "Space", "Tab", "Left",
// "Right", "Up", "Down", "F12", a letter or a digit; "back" is the back key too. Unknown for
// any other name: those keys mean nothing to the game.
KeyCode keyFromName(std::string_view name);

}  // namespace mf
