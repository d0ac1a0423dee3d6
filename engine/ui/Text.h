#pragma once

#include <optional>
#include <string>

#include "engine/ui/Widget.h"

namespace mf {
class Label;
}

namespace mf::ui {

// A line of TTF text as a widget. Its content size is the text's; the text is centred in it.
// Changing the font or its size keeps the colour, outline and glow.
class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& font, float size);
    bool init() override;
    bool init(const std::string& text, const std::string& font, float size);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return _font; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    void enableOutline(const Color4B& color, int width = 1);
    void enableGlow(const Color4B& color);
    void disableEffect();
    Label* getVirtualRenderer() const { return _label.get(); }

    void draw(const DrawState& self) override;
    const char* typeName() const override { return "Text"; }

private:
    void rebuild();
    void syncSize();

    RefPtr<Label> _label;
    std::string _text;
    std::string _font;
    float _fontSize = 20;
    Color4B _textColor;
    std::optional<std::pair<Color4B, int>> _outline;
    std::optional<Color4B> _glow;
};

}  // namespace mf::ui
