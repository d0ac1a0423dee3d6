#pragma once

#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace mf {
class Label;
}

namespace mf::ui {

// A push button: a normal, a pressed and a disabled picture (each a pack file or a frame of a
// loaded sheet) and an optional title drawn over them. The pressed picture shows while a touch
// is held inside the button; the disabled one while the button is not bright. Its content size
// is the normal picture's unless set explicitly (then the pictures are stretched to it).
// Touches are on from creation.
class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);

    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled);
    void loadTextureNormal(const std::string& name);
    void loadTexturePressed(const std::string& name);
    void loadTextureDisabled(const std::string& name);

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& font);
    const std::string& getTitleFontName() const { return _titleFont; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return _titleFontSize; }
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const { return _titleColor; }
    // The title's label (made on first use), for outline, glow and the like.
    Label* getTitleRenderer();

    void setContentSize(const Size& s) override;
    void draw(const DrawState& self) override;
    const char* typeName() const override { return "Button"; }

protected:
    void layoutPictures();
    void placeTitle();
    void rebuildTitle();

    Picture _normal;
    Picture _pressed;
    Picture _disabled;
    bool _customSize = false;
    RefPtr<Label> _title;
    std::string _titleText;
    std::string _titleFont;
    float _titleFontSize = 20;
    Color3B _titleColor;
};

}  // namespace mf::ui
