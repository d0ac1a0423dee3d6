/*
 * Turns key presses into focus moves and taps over the controls under a root node. The list of
 * controls is gathered afresh from the node tree on each key, and the remembered control counts
 * only while it is in that list. Arrows choose a control by its centre in world space and fit the
 * ring to it; Enter and Space send a touch through the event dispatcher.
 */
#include "engine/ui/KeyFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/FocusRing.h"

namespace mf::ui {

namespace {

// How much a step sideways counts against a step in the asked direction.
constexpr float kSideWeight = 2.5f;

Vec2 centreOf(const Widget* w) {
    const Size s = w->getContentSize();
    return w->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

// A hidden node drops out with its whole subtree, while a disabled control is left out alone and
// its children are still searched.
void collect(Node* node, std::vector<Widget*>& out) {
    if (!node->isVisible()) {
        return;
    }
    auto* w = dynamic_cast<Widget*>(node);
    if (w != nullptr && (dynamic_cast<Button*>(w) != nullptr || dynamic_cast<CheckBox*>(w)) &&
        w->isEnabled() && w->isTouchEnabled()) {
        out.push_back(w);
    }
    for (Node* child : node->getChildren()) {
        collect(child, out);
    }
}

}  // namespace

KeyFocus::KeyFocus(Node* root) : _root(root) {}

KeyFocus::~KeyFocus() = default;

std::vector<Widget*> KeyFocus::controls() const {
    std::vector<Widget*> out;
    if (_root != nullptr) {
        collect(_root, out);
    }
    return out;
}

Widget* KeyFocus::focused() const {
    const std::vector<Widget*> live = controls();
    // The stored pointer may outlive its control, so it is only compared here and handed out once
    // found among the live ones.
    return std::find(live.begin(), live.end(), _focus) != live.end() ? _focus : nullptr;
}

std::string KeyFocus::focusedName() const {
    const Widget* w = focused();
    return w != nullptr ? w->getName() : "";
}

void KeyFocus::show(Widget* w) {
    _focus = w;
    if (!_ring) {
        _ring = FocusRing::create();
    }
    // The ring must have a parent before `frameNode` can place it. It is attached again if
    // something removed it from the root, and the highest order draws it over its siblings.
    if (_ring->getParent() == nullptr) {
        _root->addChild(_ring.get(), std::numeric_limits<int>::max());
    }
    if (w == nullptr) {
        _ring->setVisible(false);
        return;
    }
    _ring->frameNode(w);
}

void KeyFocus::tap(const Node* node) {
    const Size s = node->getContentSize();
    // The point is taken once, before the press, so a press handler may move or remove the node
    // without affecting the release.
    const Vec2 at = node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    d->touchBegan(kTouchId, at);
    d->touchEnded(kTouchId, at);
}

bool KeyFocus::handle(KeyCode key) {
    const struct {
        KeyCode key;
        Vec2 direction;
    } moves[] = {{KeyCode::Left, {-1, 0}},
                 {KeyCode::Right, {1, 0}},
                 {KeyCode::Up, {0, 1}},
                 {KeyCode::Down, {0, -1}}};
    for (const auto& m : moves) {
        if (key != m.key) {
            continue;
        }
        const std::vector<Widget*> live = controls();
        Widget* current = focused();
        if (current == nullptr) {
            // The first arrow picks the control nearest the top left.
            Widget* first = nullptr;
            float best = std::numeric_limits<float>::max();
            for (Widget* w : live) {
                const Vec2 c = centreOf(w);
                // With y pointing up, a low x and a high y win: a control at (100, 500) scores
                // -400 and beats one at (50, 300) with -250.
                const float score = c.x - c.y;
                if (score < best) {
                    best = score;
                    first = w;
                }
            }
            show(first);
            return true;
        }
        const Vec2 from = centreOf(current);
        Widget* next = nullptr;
        float best = std::numeric_limits<float>::max();
        for (Widget* w : live) {
            const Vec2 d = centreOf(w) - from;
            const float ahead = d.x * m.direction.x + d.y * m.direction.y;
            // Controls behind, level with or at most one unit ahead of the current one do not
            // count as lying in that direction.
            if (w == current || ahead <= 1) {
                continue;
            }
            // For Right, a control 100 ahead and 20 aside scores 100 + 2.5 * 20 = 150 and beats
            // one 60 ahead and 60 aside with 210.
            const float score =
                ahead + kSideWeight * std::fabs(d.x * m.direction.y - d.y * m.direction.x);
            if (score < best) {
                best = score;
                next = w;
            }
        }
        if (next != nullptr) {
            show(next);
        }
        // An arrow with nothing further that way still counts as handled, and the ring stays.
        return true;
    }
    if (key == KeyCode::Enter || key == KeyCode::Space) {
        Widget* w = focused();
        if (w == nullptr) {
            return false;
        }
        tap(w);
        return true;
    }
    return false;
}

}  // namespace mf::ui
