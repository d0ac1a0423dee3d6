#pragma once

#include "engine/scene/Node.h"
#include "progress/Accessibility.h"

namespace mf::ui {
class Button;
}

// Puts the stored accessibility choices into effect where the engine holds them (the pace of
// animations). The screens follow the rest through `UserData::accessChanged`.
void applyAccessibility();

// The accessibility page of the settings: one check box per on/off choice and a button that
// steps the animation speed through slow, normal and fast. Every change is stored and applied
// at once. Opened from the settings strip in a modal layer of its own, which gives it the
// keyboard focus and closes it on an outside tap or the back key.
class AccessPanel : public mf::Node {
public:
    static AccessPanel* create();
    bool init() override;
    // Opens the page over the running scene.
    static AccessPanel* open();

    const char* typeName() const override { return "AccessPanel"; }

private:
    void addRow(int row, const char* english, const char* key, mf::Node* control);
    void change(const Accessibility& next);
    void showSpeed();

    mf::ui::Button* _speed = nullptr;
};
