/*
 * Shows one level's stored state as a map button and turns a press into a dialog or a toast.
 * updateIndex gives the button its level and ends in setState, which rebuilds the face from
 * scratch; a touch and the focus keys both end in clicked. Unlocking runs apart from that: unLock
 * stores a random reward and starts the animation, and the reward is announced by the animation's
 * "bounce" event or by the next setState, whichever comes first. rewardPending joins the two
 * halves.
 */
#include "levelmap/MapBtnUnit.h"

#include <algorithm>
#include <optional>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "levelmap/LevelPrepare.h"
#include "model/GameCfg.h"
#include "progress/UserData.h"
#include "ui/ModelLayer.h"
#include "ui/MusicManager.h"
#include "ui/Services.h"
#include "ui/Toast.h"

namespace {

// Three text nodes carry the same number in different looks, and setState leaves one of them
// visible.
constexpr const char* kNumbers[] = {"level_lock", "level_unlock", "level_action"};
// The widest a level number may be drawn: what fits inside the ring of the 96-unit button.
constexpr float kNumberWidth = 60;
constexpr const char* kStars[] = {"star_0", "star_1", "star_2", "star_3"};

// The scale every button returns to after a press: taken from the first button
// ever touched.
std::optional<float>& normalScale() {
    // One value shared by all the buttons and empty until the first touch, so the buttons are
    // expected to have the same resting scale.
    static std::optional<float> scale;
    return scale;
}

// Puts a dialog into a new modal layer above the running scene; it drops in
// from above.
void presentDialog(mf::Node* dialog, float time) {
    mf::Scene* scene = mf::Director::getInstance()->getRunningScene();
    ModelLayer* layer = ModelLayer::create();
    // clicked passes the result of LevelPrepare::create unchecked, so a dialog that could not be
    // made ends here.
    if (dialog == nullptr || layer == nullptr || scene == nullptr) {
        mf::log("MapBtnUnit: no dialog could be shown");
        return;
    }
    const mf::Size d = GameCfg::getInstance()->getDesignSize();
    layer->addModelNode(dialog, mf::Vec2(d.width * 0.5f, d.height * 1.5f));
    dialog->runAction(mf::EaseBounceOut::create(
        mf::MoveTo::create(time, mf::Vec2(d.width * 0.5f, d.height * 0.5f))));
    // The layer belongs to the scene and not to the map, so it does not scroll with the button
    // that opened it.
    scene->addChild(layer, 1);
}

// A missing or broken text file gives the English words, never a lookup key.
void showPassPreLevel() {
    ToastNode::ShowToast(
        GameCfg::getInstance()->getText("pass_pre_level", "PASS PRE LEVEL PLEASE"));
}

}  // namespace

MapBtnUnit* MapBtnUnit::create(int index, MapSlice* slice) {
    return mf::createRef<MapBtnUnit>(index, slice);
}

bool MapBtnUnit::init(int levelIndex, MapSlice* owner) {
    if (!mf::ui::Widget::init()) {
        return false;
    }
    root = mf::LayoutLoader::createNode("map/map_item.csb");
    timeline = mf::LayoutLoader::createTimeline("map/map_item.csb");
    timeline->setFrameEventCallFunc(
        [this](const std::string& name, int frame) { onFrameEvent(name, frame); });
    root->runAction(timeline);
    // Holds the face on its first frame until unLock plays the animation.
    timeline->gotoFrameAndPause(0);

    slice = owner;
    mf::Node* icon = root->getChildByName("map_icon");
    mf::Size size(96, 96);
    if (icon != nullptr) {
        // The layout's own icon only lends its size; touchTarget takes its place on screen and
        // receives the touches.
        icon->setVisible(false);
        size = icon->getContentSize();
    } else {
        mf::log("MapBtnUnit: map/map_item.csb has no map_icon");
    }

    touchTarget = mf::ui::ImageView::create("map/map_item.png");
    touchTarget->setTouchEnabled(true);
    touchTarget->addTouchEventListener(
        [this](mf::Ref*, mf::ui::TouchEventType type) { onTouch(type); });

    setContentSize(size);
    // With the anchor in the centre, the page positions mark the middle of the button, and it
    // grows evenly when pressed.
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    const mf::Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    touchTarget->setPosition(centre);
    // Added before the layout, so the number, the stars and the padlock are drawn over the
    // picture.
    addChild(touchTarget);
    root->setPosition(centre);
    addChild(root);

    // Comes last, because it needs the layout, the timeline and the content size set above.
    updateIndex(levelIndex);
    return true;
}

void MapBtnUnit::onTouch(mf::ui::TouchEventType type) {
    // Read before any press has changed the scale; read later, it could take an enlarged button
    // for the normal size.
    if (!normalScale()) {
        normalScale() = getScale();
    }
    if (type == mf::ui::TouchEventType::BEGAN) {
        mf::Singleton<MusicManager>::getInstance()->PlayButton();
        setScale(*normalScale() * 1.05f);
        return;
    }
    // Any event other than the press restores the size, so a cancelled touch leaves no enlarged
    // button behind.
    setScale(*normalScale());
    if (type == mf::ui::TouchEventType::ENDED) {
        clicked();
    }
}

// Gives nullptr both for a missing node and for one that is not a text, so callers test the
// result.
mf::ui::Text* MapBtnUnit::text(const char* name) const {
    return dynamic_cast<mf::ui::Text*>(root->getChildByName(name));
}

void MapBtnUnit::show(const char* name, bool visible) const {
    if (mf::Node* n = root->getChildByName(name)) {
        n->setVisible(visible);
    }
}

void MapBtnUnit::updateIndex(int levelIndex) {
    index = levelIndex;
    setName("level_" + std::to_string(levelIndex));  // what the key focus names
    const int shown = levelIndex + 1;
    // Level index 99 is drawn as 100 and starts from 1.1. If its text is 75 wide, the limit 60 /
    // 75 = 0.8 wins.
    numberScale = shown < 10 ? 1.3f : (shown < 100 ? 1.2f : 1.1f);
    const std::string number = std::to_string(shown);
    for (const char* name : kNumbers) {
        if (mf::ui::Text* t = text(name)) {
            t->setString(number);
            // Long numbers shrink to stay inside the button's ring.
            const float width = t->getContentSize().width;
            if (width > 0) {
                numberScale = std::min(numberScale, kNumberWidth / width);
            }
        }
    }
    // A second pass, because the smallest scale is known only after all three texts are measured;
    // they then share one size.
    for (const char* name : kNumbers) {
        if (mf::ui::Text* t = text(name)) {
            t->setScale(numberScale);
        }
    }
    // Has to follow the scaling, since setState applies numberScale to the action number.
    setState(store()->GetLevelData(levelIndex).state);
}

void MapBtnUnit::setState(MapBtnState newState) {
    // An unlock animation cut short by a re-target still shows its reward, once;
    // the face then goes back to its first frame so the padlock looks whole
    // again.
    announceReward();
    timeline->gotoFrameAndPause(0);

    state = newState;
    // From here the face is reset to the plain locked look, and the switch adds only what differs.
    // That is why Locked has nothing to do, and why an unknown state looks locked.
    for (const char* name : kStars) {
        show(name, false);
    }
    show("lock", false);
    show("level_lock", true);
    show("level_action", false);
    show("level_unlock", false);
    if (mf::ui::Text* action = text("level_action")) {
        // The pulse of an earlier Open state would go on changing the scale, and it may have been
        // stopped midway, so the scale is set again.
        action->stopAllActions();
        action->setScale(numberScale);
        action->enableGlow(mf::Color4B{42, 199, 14, 255});
    }
    if (hint != nullptr) {
        hint->removeFromParent();
        hint = nullptr;
    }

    switch (newState) {
        case GoldLocked:
            show("lock", true);
            break;
        case Open:
            showActionNumber();
            showHint();
            break;
        case Passed0:
            show("star_0", true);
            break;
        case Passed1:
        case Passed2:
        case Passed3:
            show("level_lock", false);
            show("level_unlock", true);
            // Relies on the passed states being consecutive: Passed2 - Passed0 = 2 picks "star_2".
            show(kStars[newState - Passed0], true);
            break;
        case Locked:
            break;
        default:
            mf::log("MapBtnUnit: level %d has the unknown state %d", index, int(newState));
            break;
    }
}

void MapBtnUnit::showActionNumber() {
    mf::ui::Text* action = text("level_action");
    if (action == nullptr) {
        return;
    }
    // The pulse starts from the scale the number has now: 1.2 grows to 1.38 and back, then rests,
    // 1.8 seconds a round.
    const float s = action->getScale();
    auto* pulse = mf::RepeatForever::create(mf::Sequence::create(
        mf::EaseSineIn::create(mf::ScaleTo::create(0.8f, s * 1.15f)),
        mf::EaseSineOut::create(mf::ScaleTo::create(0.5f, s)), mf::DelayTime::create(0.5f)));
    show("level_lock", false);
    show("level_unlock", false);
    action->setVisible(true);
    // Stops a pulse that is already running, so that two never pull at the scale together.
    action->stopAllActions();
    action->setScale(s);
    action->runAction(pulse);
}

void MapBtnUnit::showHint() {
    if (hint != nullptr) {
        hint->removeFromParent();
    }
    hint = mf::LayoutLoader::createNode("map/hintpointer.csb");
    hint->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f + 30);
    addChild(hint);
    mf::Timeline* loop = mf::LayoutLoader::createTimeline("map/hintpointer.csb");
    hint->runAction(loop);
    loop->gotoFrameAndPlay(0, true);
}

void MapBtnUnit::clicked() {
    mf::log("MapBtnUnit::clicked() lvl = %d", index);
    switch (state) {
        case GoldLocked:
            // The level before must have a state above Passed0; passing it without a star is not
            // enough. Level 0 has no level before it and gets the toast.
            if (index > 0 && store()->GetLevelState(index - 1) > Passed0) {
                if (UnlockNode* dialog = UnlockNode::create()) {
                    dialog->setTarget(index, this);
                    presentDialog(dialog, 1.2f);
                }
            } else {
                showPassPreLevel();
            }
            break;
        case Open:
        case Passed0:
        case Passed1:
        case Passed2:
        case Passed3:
            // Passed levels open the same dialog as an open one, so they can be played again.
            presentDialog(LevelPrepare::create(index), 1.0f);
            break;
        default:
            mf::log("Level not started %d", index);
            showPassPreLevel();
            break;
    }
}

void MapBtnUnit::unLock() {
    // Set directly and not through setState, which would hide the padlock node before the
    // animation has played.
    state = Open;
    // Paid for now, so stored now: leaving the map before the animation shows it loses
    // nothing.
    grantReward();
    timeline->gotoFrameAndPlay(0, false);
    showActionNumber();
}

void MapBtnUnit::onFrameEvent(const std::string& eventName, int) {
    // The layout's timeline decides through this event when the reward appears; other events are
    // ignored.
    if (eventName != "bounce") {
        return;
    }
    mf::log("MapBtnUnit::onFrameEvent");
    announceReward();
}

void MapBtnUnit::grantReward() {
    const double r1 = mf::random::fraction();
    const double r2 = mf::random::fraction();
    // With fractions spread evenly from 0 to 1, about 2 percent of unlocks give three tools, 8
    // percent two and the rest one: 0.95 gives two.
    rewardAmount = r2 > 0.98 ? 3 : (r2 > 0.9 ? 2 : 1);
    rewardTool = r1 > 0.5 ? ToolRefresh : ToolRemove;
    if (rewardTool == ToolRefresh) {
        store()->AddRefresh(rewardAmount);
    } else {
        store()->AddRemove(rewardAmount);
    }
    rewardPending = true;
}

void MapBtnUnit::announceReward() {
    if (!rewardPending) {
        return;
    }
    // Cleared before the toast, so the event and a later setState cannot both announce the same
    // reward.
    rewardPending = false;
    ToastNode::ShowTool(ToolType(rewardTool), rewardAmount);
    mf::Singleton<MusicManager>::getInstance()->PlayGetTool();
}
