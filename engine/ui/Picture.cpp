/*
 * Holds a sprite that its widget places and draws by hand. Loading does not place it: the widget
 * has to call `fit` after each load or change of size, as the scale depends on both sizes.
 */
#include "engine/ui/Picture.h"

#include "engine/ui/Widget.h"

namespace mf::ui {

void Picture::load(const std::string& name) {
    _name = name;
    Node::noteDrawChange();
    if (name.empty()) {
        _sprite.reset();
        return;
    }
    // An existing sprite is reused, so its pointer stays the same from one picture to the next
    // until an empty name drops it.
    if (!_sprite) {
        _sprite = Sprite::create();
    }
    Widget::loadPicture(_sprite.get(), name);
}

Size Picture::getSize() const {
    return isLoaded() ? _sprite->getContentSize() : Size();
}

void Picture::fit(const Size& widgetSize, bool stretch) {
    if (!_sprite) {
        return;
    }
    _sprite->setPosition(widgetSize.width / 2, widgetSize.height / 2);
    const Size own = _sprite->getContentSize();
    // A 50 by 20 picture stretched to 100 by 100 gets scales 2 and 5; an empty one would divide by
    // zero and keeps scale 1.
    if (stretch && own.width > 0 && own.height > 0) {
        _sprite->setScale(widgetSize.width / own.width, widgetSize.height / own.height);
    } else {
        _sprite->setScale(1.0f, 1.0f);
    }
}

void Picture::draw(const DrawState& widget) const {
    if (isLoaded()) {
        _sprite->visit(widget);
    }
}

}  // namespace mf::ui
