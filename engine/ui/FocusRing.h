#pragma once

#include "engine/scene/Node.h"

namespace mf::ui {

// The ring that shows which card or button the keyboard or a controller acts on: a bright
// outline within a dark one, so that it reads on light and dark pictures alike. It is drawn
// around its content size; `frame` fits it to a target of the ring's parent.
class FocusRing : public Node {
public:
    static FocusRing* create();
    bool init() override { return true; }

    // Fits the ring around a box of `size` centred on `centre`, turned by `rotation` degrees
    // (all in the parent's space), and shows it.
    void frame(const Vec2& centre, const Size& size, float rotation);
    // Fits the ring around `target`'s content box as it lies in the ring's parent (whatever
    // scaling lies between them), unturned, and shows it. Needs a parent.
    void frameNode(const Node* target);

    void draw(const DrawState& self) override;
    const char* typeName() const override { return "FocusRing"; }

    // How far the ring reaches outside its target, and each outline's width.
    static constexpr float kMargin = 6;
    static constexpr float kLine = 3;
};

}  // namespace mf::ui
