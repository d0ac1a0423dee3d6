/*
 * Shows one line of text through a label that the widget holds outside its child list and draws
 * itself. The setters store their value first, then pass it to the live label, so the fields are
 * enough to make the label again at any time. Calls that can alter the text's extent end in
 * syncSize(), which copies the label's size to the widget.
 */
#include "engine/ui/Text.h"

#include "engine/render/Label.h"

namespace mf::ui {

Text* Text::create() {
    return createRef<Text>();
}

Text* Text::create(const std::string& text, const std::string& font, float size) {
    return createRef<Text>(text, font, size);
}

bool Text::init() {
    return Widget::init();
}

bool Text::init(const std::string& text, const std::string& font, float size) {
    if (!init()) {
        return false;
    }
    _text = text;
    _font = font;
    _fontSize = size;
    rebuild();
    return true;
}

// A new label knows nothing of earlier calls, so the stored colour, outline and glow are applied
// again before its size is read.
void Text::rebuild() {
    _label = Label::createWithTTF(_text, _font, _fontSize);
    if (_label) {
        _label->setTextColor(_textColor);
        if (_outline) {
            _label->enableOutline(_outline->first, _outline->second);
        }
        if (_glow) {
            _label->enableGlow(*_glow);
        }
    }
    syncSize();
}

void Text::syncSize() {
    if (!_label) {
        return;
    }
    Node::setContentSize(_label->getContentSize());
    // With its anchor in the middle, the label sits at half the widget's size, at (60, 15) for a
    // 120 by 30 text.
    _label->setAnchorPoint(Vec2(0.5f, 0.5f));
    _label->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

void Text::setString(const std::string& text) {
    _text = text;
    if (!_label) {
        rebuild();
        return;
    }
    _label->setString(text);
    syncSize();
}

void Text::setFontSize(float size) {
    _fontSize = size;
    if (!_label) {
        rebuild();
        return;
    }
    _label->setTTFFontSize(size);
    syncSize();
}

void Text::setFontName(const std::string& font) {
    _font = font;
    if (!_label) {
        rebuild();
        return;
    }
    _label->setTTFFontFile(font);
    syncSize();
}

void Text::setTextColor(const Color4B& color) {
    _textColor = color;
    // Without a label the colour waits in its field for the next rebuild().
    if (_label) {
        _label->setTextColor(color);
    }
}

void Text::enableOutline(const Color4B& color, int width) {
    _outline = std::make_pair(color, width);
    if (!_label) {
        rebuild();
        return;
    }
    _label->enableOutline(color, width);
    syncSize();
}

void Text::enableGlow(const Color4B& color) {
    _glow = color;
    if (!_label) {
        rebuild();
        return;
    }
    _label->enableGlow(color);
    syncSize();
}

void Text::disableEffect() {
    // Both are cleared first, because rebuild() applies whichever is still set.
    _outline.reset();
    _glow.reset();
    rebuild();
}

void Text::draw(const DrawState& self) {
    if (_label) {
        _label->visit(self);
    }
}

}  // namespace mf::ui
