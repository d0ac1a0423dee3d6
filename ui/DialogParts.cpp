/*
 * Provides the building blocks dialogs share: loading a layout, wiring taps to actions, and making
 * buttons, panels and text lines in code. Both kinds of button play their sound through
 * MusicManager on touch down and act on release. Fonts come from GameCfg at the moment a label or
 * button is made.
 */
#include "ui/DialogParts.h"

#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "model/GameCfg.h"
#include "ui/MusicManager.h"

mf::Node* loadDialog(mf::Node* dialog, const char* file) {
    mf::Node* root = mf::LayoutLoader::createNode(file);
    dialog->addChild(root);
    // Without a "bk" child the dialog keeps the content size it had. ModelLayer measures outside
    // taps against that size.
    if (mf::Node* bk = root->getChildByName("bk")) {
        dialog->setContentSize(bk->getContentSize());
    }
    dialog->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    return root;
}

void onTap(mf::Node* root, const char* name, std::function<void()> action) {
    // The cast also gives null for a node that exists but is not a widget, so that case is logged
    // as missing too.
    auto* w = dynamic_cast<mf::ui::Widget*>(root->findDescendant(name));
    if (w == nullptr) {
        mf::log("dialog button %s is missing", name);
        return;
    }
    // The listener holds its own copy of the action, which therefore has to stay valid as long as
    // the widget can be tapped. Touch events other than BEGAN and ENDED are ignored.
    w->addTouchEventListener([action](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            mf::Singleton<MusicManager>::getInstance()->PlayButton();
        } else if (type == mf::ui::TouchEventType::ENDED) {
            action();
        }
    });
}

mf::ui::Button* textButton(const std::string& title, const char* name,
                           std::function<void()> action) {
    mf::ui::Button* b = mf::ui::Button::create("game/btn_end.png", "game/btn_end_p.png");
    b->setName(name);
    b->setTitleText(title);
    b->setTitleFontName(GameCfg::getInstance()->getFontNameBorghs());
    b->setTitleFontSize(22);
    b->setTitleColor(mf::Color3B{255, 255, 255});
    b->addTouchEventListener([action = std::move(action)](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            mf::Singleton<MusicManager>::getInstance()->PlayButton();
        } else if (type == mf::ui::TouchEventType::ENDED) {
            action();
        }
    });
    return b;
}

void fillPanel(mf::Node* panel, const mf::Size& size) {
    panel->setContentSize(size);
    panel->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    panel->addChild(mf::LayerColor::create(mf::Color4B{20, 24, 52, 250}, size.width, size.height));
}

mf::Node* addLine(mf::Node* parent, const std::string& text, float size, const mf::Vec2& at,
                  float anchorX) {
    mf::Label* line =
        mf::Label::createWithTTF(text, GameCfg::getInstance()->getFontNameBorghs(), size);
    if (line == nullptr) {
        return nullptr;
    }
    // The vertical anchor is fixed at the middle, so at.y is the centre line of the text. With
    // anchorX 0, at.x is its left edge.
    line->setAnchorPoint(mf::Vec2(anchorX, 0.5f));
    line->setPosition(at);
    parent->addChild(line);
    return line;
}
