/*
 * Keeps the process-wide view factory and context attributes, both to be set before a view is
 * created, and converts frame pixels to design units.
 */
#include "engine/render/RenderView.h"

#include "engine/render/Renderer.h"

namespace mf {

namespace {
// A function-local static exists on first use, even during static initialization elsewhere.
RenderView::Factory& factory() {
    static RenderView::Factory f;
    return f;
}
ContextAttributes g_attributes;
}  // namespace

RenderView* RenderView::create(const std::string& title) {
    return factory() ? factory()(title) : nullptr;
}

void RenderView::setFactory(Factory f) {
    factory() = std::move(f);
}

void RenderView::setContextAttributes(const ContextAttributes& a) {
    g_attributes = a;
}

const ContextAttributes& RenderView::getContextAttributes() {
    return g_attributes;
}

void RenderView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    _designSize = Size(width, height);
    if (Renderer* r = getRenderer()) {
        r->setDesignSize(_designSize);
    }
}

Vec2 RenderView::frameToDesign(float px, float py) const {
    const Size f = getFrameSize();
    if (f.width <= 0 || f.height <= 0) {
        return {px, py};
    }
    // With a 2272x1280 frame and an 1136x640 design, pixel (200, 280) becomes (100, 500).
    return {px * _designSize.width / f.width, (f.height - py) * _designSize.height / f.height};
}

}  // namespace mf
