/*
 * Floats a short message over the running scene and takes it away again by itself. ShowToast() and
 * ShowTool() make a node, fill it with text or with a picture and a count, add it to the scene and
 * then start one chain of actions that ends by removing it. The scene lets go of the node at that
 * point, so a caller that wants the returned pointer for longer needs a reference of its own.
 */
#include "ui/Toast.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "model/GameCfg.h"

namespace {

constexpr int kToastZOrder = 10;
// A notice stands on a dark backing, so it reads over any screen.
const mf::Color4B kBacking{12, 10, 42, 220};
constexpr float kPadX = 18;
constexpr float kPadY = 8;
const mf::Color4B kWhite{255, 255, 255, 255};
const mf::Color4B kOutline{99, 36, 41, 255};

// "x%d" with the count, from the localized pattern; a pattern without "%d" falls back to the
// plain one, so no text from a file is ever used as a format string.
std::string countText(int count) {
    const std::string pattern = GameCfg::getInstance()->getLocalizationString("tool_count");
    // A pattern "x%d" with 3 gives "x3". The first mark is replaced, and the text after it is kept
    // as it stands.
    const size_t at = pattern.find("%d");
    if (at == std::string::npos) {
        return "x" + std::to_string(count);
    }
    return pattern.substr(0, at) + std::to_string(count) + pattern.substr(at + 2);
}

// Adds the toast to the running scene at the centre of the screen; false without a scene.
bool place(ToastNode* toast) {
    mf::Director* director = mf::Director::getInstance();
    mf::Scene* scene = director->getRunningScene();
    if (scene == nullptr) {
        mf::log("ToastNode: no running scene to show a toast in");
        return false;
    }
    const mf::Size win = director->getWinSize();
    toast->setPosition(win.width / 2, win.height / 2);
    scene->addChild(toast, kToastZOrder);
    return true;
}

}  // namespace

ToastNode* ToastNode::create() {
    return mf::createRef<ToastNode>();
}

bool ToastNode::init() {
    if (!mf::ui::Widget::init()) {
        return false;
    }
    // The fade acts on this node; without the cascade the text, backing and picture inside it
    // would stay opaque.
    setCascadeOpacityEnabled(true);
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    return true;
}

std::string ToastNode::toolPicture(ToolType tool) {
    switch (tool) {
        case ToolRefresh:
            return "shop/refresh.png";
        case ToolRemove:
            return "shop/remove.png";
    }
    // Reached for a value outside the enum, such as a number cast to ToolType. addToolNode() takes
    // the empty name as an unknown kind.
    return "";
}

void ToastNode::addToast(const std::string& text) {
    auto* label = mf::ui::Text::create(text, GameCfg::getInstance()->getFontNameBorghs(), 30);
    label->setAnchorPoint(mf::Vec2(0, 0));
    label->setPosition(kPadX, kPadY);
    label->setTextColor(kWhite);
    label->enableOutline(kOutline, 1);
    const mf::Size s = label->getContentSize();
    // A label of 100 by 40 gets a backing of 136 by 56. The label's lower left corner sits at (18,
    // 8), so opposite margins are equal.
    auto* backing = mf::LayerColor::create(kBacking, s.width + 2 * kPadX, s.height + 2 * kPadY);
    backing->setName("backing");
    addChild(backing, -1);
    addChild(label);
    setContentSize(backing->getContentSize());
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
}

void ToastNode::addToolNode(ToolType tool, int count) {
    const std::string picture = toolPicture(tool);
    if (picture.empty()) {
        mf::log("ToastNode: unknown tool kind %d", static_cast<int>(tool));
        return;
    }
    auto* sprite = mf::Sprite::create(picture);
    sprite->setAnchorPoint(mf::Vec2(0, 0));
    addChild(sprite);
    const mf::Size s = sprite->getContentSize();

    auto* label =
        mf::ui::Text::create(countText(count), GameCfg::getInstance()->getFontNameBorghs(), 28);
    label->setAnchorPoint(mf::Vec2(0, 0.5f));
    label->setPosition(s.width + 5, s.height / 2);
    label->setTextColor(kWhite);
    label->enableOutline(kOutline, 1);
    addChild(label);

    // Picture, gap and text add up to the width, for example 60 + 5 + 40 = 105. The node is
    // anchored at its middle, so this size centres picture and count as one.
    setContentSize(mf::Size(s.width + 5 + label->getContentSize().width, s.height));
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
}

ToastNode* ToastNode::ShowToast(const std::string& text) {
    ToastNode* toast = create();
    toast->addToast(text);
    // The toast has to be in the scene for its actions to play; without a scene none is started.
    if (!place(toast)) {
        return nullptr;
    }
    // Fully readable for the first half second, then it fades as it rises on.
    toast->runAction(mf::Sequence::create(
        mf::Spawn::create(
            mf::MoveBy::create(1.0f, mf::Vec2(0, 100)),
            mf::Sequence::create(mf::DelayTime::create(0.5f), mf::FadeOut::create(0.5f))),
        mf::RemoveSelf::create()));
    return toast;
}

ToastNode* ToastNode::ShowTool(ToolType tool, int count) {
    ToastNode* toast = create();
    toast->addToolNode(tool, count);
    if (!place(toast)) {
        return nullptr;
    }
    // The fade waits for the rise and the growth to end, so this toast lasts 1.3 s, against 1 s
    // for a text.
    toast->runAction(
        mf::Sequence::create(mf::Spawn::create(mf::MoveBy::create(1.0f, mf::Vec2(0, 100)),
                                               mf::ScaleTo::create(1.0f, 1.5f)),
                             mf::FadeOut::create(0.3f), mf::RemoveSelf::create()));
    return toast;
}
