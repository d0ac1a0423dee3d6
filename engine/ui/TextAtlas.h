#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace mf {
class Label;
}

namespace mf::ui {

// A widget that shows one label, centred, and takes the label's size as its own (no size when
// there is no label).
class LabelWidget : public Widget {
public:
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    Label* getVirtualRenderer() const { return _label.get(); }
    void draw(const DrawState& self) override;

protected:
    void syncSize();

    RefPtr<Label> _label;
    std::string _text;
};

// Text drawn from a strip of equal glyph cells (digits and the like): cell i of the picture
// shows the character startChar + i. Its content size is the text's.
class TextAtlas : public LabelWidget {
public:
    static TextAtlas* create();
    static TextAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startChar);
    bool init() override;
    bool init(const std::string& text, const std::string& charMapFile, int itemWidth,
              int itemHeight, const std::string& startChar);

    // `startChar` is the character of the first cell (its first byte counts).
    void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                     int itemHeight, const std::string& startChar);
    const char* typeName() const override { return "TextAtlas"; }
};

// Text in a bitmap font (a `.fnt` file) as a widget. Its content size is the text's.
class TextBMFont : public LabelWidget {
public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    bool init() override;
    bool init(const std::string& text, const std::string& fntFile);

    void setFntFile(const std::string& fntFile);
    const char* typeName() const override { return "TextBMFont"; }

private:
    std::string _fnt;
};

}  // namespace mf::ui
