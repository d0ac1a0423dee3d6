#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Sprite.h"

namespace mf::ui {

// One picture of a widget (normal, pressed, disabled, check mark). It is drawn by its widget
// rather than kept as a child, so a widget's children are only what its user added.
class Picture {
public:
    // Loads a frame of a loaded sheet or a pack file; an empty name clears the picture.
    void load(const std::string& name);
    bool isLoaded() const { return _sprite && !_name.empty(); }
    const std::string& getName() const { return _name; }
    Size getSize() const;
    // Centres the picture in a widget of that size; stretched to it when `stretch` is set.
    void fit(const Size& widgetSize, bool stretch);
    void draw(const DrawState& widget) const;
    Sprite* getSprite() const { return _sprite.get(); }

private:
    RefPtr<Sprite> _sprite;
    std::string _name;
};

}  // namespace mf::ui
