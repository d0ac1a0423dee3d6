/*
 * Builds a button with its look, label, place and touch handler, and hands it to the panel as a
 * child.
 */
#include "play/PanelButton.h"

#include <utility>

#include "engine/ui/Button.h"
#include "model/GameCfg.h"
#include "ui/Services.h"

mf::ui::Button* panelButton(mf::Node* panel, const std::string& title, float y,
                            std::function<void()> action) {
    mf::ui::Button* b = mf::ui::Button::create("game/btn_end.png", "game/btn_end_p.png");
    b->setTitleText(title);
    b->setTitleFontName(GameCfg::getInstance()->getFontNameBorghs());
    b->setTitleFontSize(22);
    // White, as on the END button: a paler blue falls short of 4.5:1 on the plum button.
    b->setTitleColor(mf::Color3B{255, 255, 255});
    // The position is in the panel's own coordinates: a panel 300 wide puts the button at x = 150.
    b->setPosition(mf::Vec2(panel->getContentSize().width / 2, y));
    // The listener keeps the action for later touches, so whatever the action captures must still
    // exist then.
    b->addTouchEventListener([action = std::move(action)](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            sound()->PlayButton();
        } else if (type == mf::ui::TouchEventType::ENDED) {
            action();
        }
    });
    panel->addChild(b);
    return b;
}
