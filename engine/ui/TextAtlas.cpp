/*
 * Two text widgets, one fed by a strip of glyph cells and one by a font file, share a base that
 * holds the text and the label. Loading a font replaces the label, setString() changes the text of
 * the current one, and both finish with syncSize() so that the widget's size follows. The label
 * may be null: the text is then still stored, the size is zero and nothing is drawn.
 */
#include "engine/ui/TextAtlas.h"

#include "engine/base/Log.h"
#include "engine/render/Label.h"

namespace mf::ui {

// --- LabelWidget -----------------------------------------------------------------------------

void LabelWidget::setString(const std::string& text) {
    _text = text;
    if (_label) {
        _label->setString(text);
    }
    syncSize();
}

void LabelWidget::syncSize() {
    if (!_label) {
        Node::setContentSize(Size());
        return;
    }
    const Size s = _label->getContentSize();
    Node::setContentSize(s);
    _label->setAnchorPoint(Vec2(0.5f, 0.5f));
    _label->setPosition(s.width / 2, s.height / 2);
}

void LabelWidget::draw(const DrawState& self) {
    if (_label) {
        _label->visit(self);
    }
}

// --- TextAtlas -------------------------------------------------------------------------------

TextAtlas* TextAtlas::create() {
    return createRef<TextAtlas>();
}

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startChar) {
    return createRef<TextAtlas>(text, charMapFile, itemWidth, itemHeight, startChar);
}

bool TextAtlas::init() {
    return Widget::init();
}

bool TextAtlas::init(const std::string& text, const std::string& charMapFile, int itemWidth,
                     int itemHeight, const std::string& startChar) {
    if (!init()) {
        return false;
    }
    setProperty(text, charMapFile, itemWidth, itemHeight, startChar);
    return true;
}

void TextAtlas::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startChar) {
    _text = text;
    // A picture cannot be cut into cells of zero or negative size. The old label is dropped too,
    // so the widget goes blank instead of keeping the former text on screen.
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("TextAtlas: bad glyph size %dx%d for %s", itemWidth, itemHeight, charMapFile.c_str());
        _label.reset();
        syncSize();
        return;
    }
    // The cast keeps bytes above 127 positive: 0xE9 gives 233, not -23. With "A" the first code is
    // 65, so cell 2 shows 'C'. An empty string falls back to '0'.
    const int first = startChar.empty() ? '0' : static_cast<unsigned char>(startChar[0]);
    _label = Label::createWithCharMap(charMapFile, itemWidth, itemHeight, first);
    if (_label) {
        _label->setString(text);
    }
    syncSize();
}

// --- TextBMFont ------------------------------------------------------------------------------

TextBMFont* TextBMFont::create() {
    return createRef<TextBMFont>();
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    return createRef<TextBMFont>(text, fntFile);
}

bool TextBMFont::init() {
    return Widget::init();
}

bool TextBMFont::init(const std::string& text, const std::string& fntFile) {
    if (!init()) {
        return false;
    }
    // Must be stored before setFntFile(), which builds the label from _text.
    _text = text;
    setFntFile(fntFile);
    return true;
}

void TextBMFont::setFntFile(const std::string& fntFile) {
    _fnt = fntFile;
    _label = Label::createWithBMFont(fntFile, _text);
    syncSize();
}

}  // namespace mf::ui
