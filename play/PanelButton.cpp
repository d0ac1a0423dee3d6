#include "play/PanelButton.h"

#include <utility>

#include "engine/ui/Button.h"
#include "ui/DialogParts.h"

mf::ui::Button* panelButton(mf::Node* panel, const std::string& title, float y,
                            std::function<void()> action) {
    mf::ui::Button* b = textButton(title, "", std::move(action));
    b->setPosition(mf::Vec2(panel->getContentSize().width / 2, y));
    panel->addChild(b);
    return b;
}
