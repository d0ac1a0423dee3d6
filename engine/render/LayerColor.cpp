/*
 * Paints a layer's content rectangle in one colour. The colour is stored as the node's ordinary
 * colour and opacity, and draw takes both from the state it is handed, returning early when the
 * opacity is zero.
 */
#include "engine/render/LayerColor.h"

#include "engine/render/Renderer.h"
#include "engine/scene/NodeServices.h"

namespace mf {

LayerColor* LayerColor::create(const Color4B& color) {
    const Size s = NodeServices::get()->getWinSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createRefWith<LayerColor>(&LayerColor::initWithColor, color, width, height);
}

// Gives a fully transparent black layer the size of the window, which stays unseen until its
// opacity is raised.
bool LayerColor::init() {
    const Size s = NodeServices::get()->getWinSize();
    return initWithColor(Color4B{0, 0, 0, 0}, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    setContentSize(Size(width, height));
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(const DrawState& self) {
    if (self.renderer == nullptr || self.opacity == 0) {
        return;
    }
    const Color4B c{self.color.r, self.color.g, self.color.b, self.opacity};
    self.renderer->drawRect(self.transform, Rect(0, 0, _contentSize.width, _contentSize.height), c);
}

}  // namespace mf
