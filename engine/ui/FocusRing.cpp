/*
 * Fits a two-tone outline around another node and draws it as plain rectangles. Both ways of
 * fitting end in `frame`, which sets the node's own content size, and `draw` works from that size
 * alone, so a target that moves later needs a new fit.
 */
#include "engine/ui/FocusRing.h"

#include <cmath>

#include "engine/render/Renderer.h"

namespace mf::ui {

FocusRing* FocusRing::create() {
    return createRef<FocusRing>();
}

void FocusRing::frame(const Vec2& centre, const Size& size, float rotation) {
    // The margin counts on both sides: a target of 100 by 40 gives a box of 112 by 52.
    setContentSize(Size(size.width + 2 * kMargin, size.height + 2 * kMargin));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(centre);
    setRotation(rotation);
    setVisible(true);
}

void FocusRing::frameNode(const Node* target) {
    const Node* parent = getParent();
    if (parent == nullptr || target == nullptr) {
        return;
    }
    const Size s = target->getContentSize();
    const Vec2 a = parent->convertToNodeSpace(target->convertToWorldSpace(Vec2(0, 0)));
    const Vec2 b = parent->convertToNodeSpace(target->convertToWorldSpace(Vec2(s.width, s.height)));
    // A negative scale can swap the two corners, hence the absolute differences.
    frame((a + b) * 0.5f, Size(std::fabs(b.x - a.x), std::fabs(b.y - a.y)), 0);
}

void FocusRing::draw(const DrawState& self) {
    if (self.renderer == nullptr || self.opacity == 0) {
        return;
    }
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    // Four bars around the box, the dark one outside the bright one.
    auto outline = [&](float inset, const Color4B& c) {
        const float x0 = inset, y0 = inset, x1 = w - inset, y1 = h - inset;
        self.renderer->drawRect(self.transform, Rect(x0, y0, x1 - x0, kLine), c);
        self.renderer->drawRect(self.transform, Rect(x0, y1 - kLine, x1 - x0, kLine), c);
        self.renderer->drawRect(self.transform, Rect(x0, y0, kLine, y1 - y0), c);
        self.renderer->drawRect(self.transform, Rect(x1 - kLine, y0, kLine, y1 - y0), c);
    };
    outline(0, Color4B{20, 16, 40, self.opacity});
    // The bright bars fill 3 to 6 units from the border, so with a margin of 6 they end at the
    // target's edge.
    outline(kLine, Color4B{255, 214, 64, self.opacity});
}

}  // namespace mf::ui
