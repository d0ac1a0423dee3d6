#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/Touch.h"

namespace mf {
class Node;
}

namespace mf::ui {

class FocusRing;
class Widget;

// Keyboard and controller focus over the buttons and check boxes of one screen or dialog:
// the arrow keys move a ring from one shown, enabled, touchable control to the nearest in
// that direction, and Enter or Space presses the control in the ring with a tap at its
// centre, so that a key takes the same path as a finger.
class KeyFocus {
public:
    explicit KeyFocus(Node* root);
    ~KeyFocus();
    KeyFocus(const KeyFocus&) = delete;
    KeyFocus& operator=(const KeyFocus&) = delete;

    // Acts on a pressed key; true when the key was one of focus (an arrow, Enter or Space).
    bool handle(KeyCode key);
    // The control in the ring, or nullptr (before any arrow, or once it is gone or hidden).
    Widget* focused() const;
    // The node name of the control in the ring, "" when none.
    std::string focusedName() const;

    // A press and release at the centre of `node`, as a finger taps it.
    static void tap(const Node* node);

    // The touch id key presses tap with (apart from the mouse's and the fingers').
    static constexpr int kTouchId = 1000;

private:
    std::vector<Widget*> controls() const;
    void show(Widget* w);

    Node* _root;
    Widget* _focus = nullptr;  // compared only against the live controls
    RefPtr<FocusRing> _ring;
};

}  // namespace mf::ui
