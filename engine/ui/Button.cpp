/*
 * Draws one of three pictures by touch and enabled state, with a title label over it. Loading a
 * picture or changing the size ends in `layoutPictures`, which refits all three and centres the
 * title again. The title's text, font, size and colour are kept in fields, so they can be set
 * before the label exists; `rebuildTitle` applies them when it is made.
 */
#include "engine/ui/Button.h"

#include "engine/render/Label.h"

namespace mf::ui {

Button* Button::create() {
    return createRef<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
    return createRef<Button>(normal, pressed, disabled);
}

bool Button::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed,
                  const std::string& disabled) {
    if (!init()) {
        return false;
    }
    loadTextures(normal, pressed, disabled);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& name) {
    _normal.load(name);
    // Calls the `Node` version on purpose: this class's own `setContentSize` sets `_customSize`,
    // and a later normal picture could then no longer change the size.
    if (!_customSize) {
        Node::setContentSize(_normal.getSize());
    }
    layoutPictures();
}

void Button::loadTexturePressed(const std::string& name) {
    _pressed.load(name);
    layoutPictures();
}

void Button::loadTextureDisabled(const std::string& name) {
    _disabled.load(name);
    layoutPictures();
}

void Button::setContentSize(const Size& s) {
    // Nothing here clears this flag again, so from now on loading a normal picture leaves the size
    // alone.
    _customSize = true;
    Node::setContentSize(s);
    layoutPictures();
}

void Button::layoutPictures() {
    _normal.fit(_contentSize, _customSize);
    _pressed.fit(_contentSize, _customSize);
    _disabled.fit(_contentSize, _customSize);
    placeTitle();
}

void Button::placeTitle() {
    // The label is made late, so layout often runs without one. A 120 x 40 button puts the title's
    // middle at (60, 20).
    if (_title) {
        _title->setAnchorPoint(Vec2(0.5f, 0.5f));
        _title->setPosition(_contentSize.width / 2, _contentSize.height / 2);
    }
}

void Button::rebuildTitle() {
    _title = Label::createWithTTF(_titleText, _titleFont, _titleFontSize);
    if (_title) {
        _title->setTextColor(Color4B{_titleColor.r, _titleColor.g, _titleColor.b, 255});
    }
    placeTitle();
}

// Can still return null when the label could not be created; the next call tries again.
Label* Button::getTitleRenderer() {
    if (!_title) {
        rebuildTitle();
    }
    return _title.get();
}

void Button::setTitleText(const std::string& text) {
    _titleText = text;
    if (!_title) {
        rebuildTitle();
    } else {
        _title->setString(text);
    }
}

std::string Button::getTitleText() const {
    return _titleText;
}

void Button::setTitleFontName(const std::string& font) {
    _titleFont = font;
    if (_title) {
        _title->setTTFFontFile(font);
        placeTitle();
    }
}

void Button::setTitleFontSize(float size) {
    _titleFontSize = size;
    if (_title) {
        _title->setTTFFontSize(size);
        placeTitle();
    }
}

void Button::setTitleColor(const Color3B& color) {
    _titleColor = color;
    if (_title) {
        _title->setTextColor(Color4B{color.r, color.g, color.b, 255});
    }
}

void Button::draw(const DrawState& self) {
    const Picture* shown = &_normal;
    // A button that is not bright and has no disabled picture shows the normal one, even while
    // highlighted.
    if (!_bright && _disabled.isLoaded()) {
        shown = &_disabled;
    } else if (_bright && _highlighted && _pressed.isLoaded()) {
        shown = &_pressed;
    }
    shown->draw(self);
    if (_title && !_titleText.empty()) {
        _title->visit(self);
    }
}

}  // namespace mf::ui
