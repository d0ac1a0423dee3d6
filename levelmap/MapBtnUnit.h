#pragma once

#include <string>

#include "engine/ui/Widget.h"
#include "progress/LevelStorage.h"

namespace mf {
class Timeline;
namespace ui {
class ImageView;
class Text;
}  // namespace ui
}  // namespace mf

class MapSlice;

// One level button of the map: the level number, the level's state (padlock,
// star badge, pulsing number and hint pointer on the open level) and the unlock
// animation. The small random tool reward of a paid unlock goes into the store
// with the payment; the animation's "bounce" frame event only shows it.
// The slice holding it re-targets it to other levels as the map scrolls, so it
// never assumes it keeps its level.
class MapBtnUnit : public mf::ui::Widget {
public:
    static MapBtnUnit* create(int index, MapSlice* slice);
    using mf::ui::Widget::init;
    bool init(int index, MapSlice* slice);

    // Shows level `index` (0-based) and the state the store gives it.
    void updateIndex(int index);
    void setState(MapBtnState state);
    // The tap: the prepare dialog, the unlock dialog or a notice.
    void clicked();
    // Plays the unlock after a gold payment: the level is open from now on.
    void unLock();
    void showActionNumber();
    void showHint();
    void onFrameEvent(const std::string& eventName, int frame);

    int getIndex() const { return index; }
    MapBtnState getState() const { return state; }
    bool hasHint() const { return hint != nullptr; }
    MapSlice* getSlice() const { return slice; }
    mf::Node* getRoot() const { return root; }
    mf::Timeline* getTimeline() const { return timeline; }
    mf::ui::ImageView* getTouchTarget() const { return touchTarget; }
    // Whether an unlock animation has started and not yet shown its reward (which the
    // store already holds).
    bool isRewardPending() const { return rewardPending; }
    const char* typeName() const override { return "MapBtnUnit"; }

    int index = 0;
    mf::Node* hint = nullptr;
    mf::Node* root = nullptr;
    mf::Timeline* timeline = nullptr;
    MapBtnState state = Locked;
    MapSlice* slice = nullptr;

private:
    void onTouch(mf::ui::TouchEventType type);
    // Draws the reward and adds it to the store at once.
    void grantReward();
    // The toast and sound of the reward granted last, once.
    void announceReward();
    mf::ui::Text* text(const char* name) const;
    void show(const char* name, bool visible) const;

    mf::ui::ImageView* touchTarget = nullptr;
    float numberScale = 1.0f;
    bool rewardPending = false;
    int rewardTool = 0;
    int rewardAmount = 0;
};
