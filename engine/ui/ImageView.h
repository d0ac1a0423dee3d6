#pragma once

#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace mf::ui {

// A picture as a widget: touchable once touches are enabled (off by default). Its content
// size follows the picture unless set explicitly (then the picture is stretched to it).
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& name);
    bool init() override;
    bool init(const std::string& name);

    // A pack file or a frame of a loaded sheet.
    void loadTexture(const std::string& name);
    const std::string& getTextureName() const { return _picture.getName(); }
    Sprite* getVirtualRenderer() const { return _picture.getSprite(); }

    void setContentSize(const Size& s) override;
    // Back to following the picture's size.
    void ignoreContentAdaptWithSize(bool ignore);
    void draw(const DrawState& self) override;
    const char* typeName() const override { return "ImageView"; }

private:
    Picture _picture;
    bool _customSize = false;
};

}  // namespace mf::ui
