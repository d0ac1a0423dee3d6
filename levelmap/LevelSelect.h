#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace mf {
class Sprite;
enum class KeyCode;
namespace ui {
class FocusRing;
class ImageView;
class ScrollView;
}  // namespace ui
}  // namespace mf

class GoldLabel;
class LevelSelect;
class MapBtnUnit;
class SettingBtn;

// One page of the map: a background picture 1136 x 640 and the 8 buttons of the
// levels index × 8 to index × 8 + 7. A slice is re-targeted to other pages as
// the map scrolls, so it keeps its nodes and only changes what they show.
class MapSlice : public mf::ui::Widget {
public:
    static constexpr int kButtons = 8;
    static constexpr float kWidth = 1136;
    static constexpr float kHeight = 640;

    static MapSlice* create(int index, LevelSelect* map);
    using mf::ui::Widget::init;
    bool init(int index, LevelSelect* map);
    // Shows page `index`: its background, its button positions and its 8 levels
    // (levels past the last one are hidden).
    void updateIndex(int index);
    // Where button `k` of a page of `kind` stands on its page.
    static mf::Vec2 buttonPosition(int kind, int k);

    int getIndex() const { return index; }
    int getKind() const { return kind; }
    MapBtnUnit* getButton(int k) const { return buttons[size_t(k)]; }
    const char* typeName() const override { return "MapSlice"; }

    int index = 0;
    int kind = 0;
    LevelSelect* map = nullptr;
    mf::ui::ImageView* background = nullptr;
    std::array<MapBtnUnit*, kButtons> buttons{};
};

// The level map: a horizontal scroll view over 113 slices with drifting clouds,
// the settings button and the gold label. Only the slices that touch the window
// are live; slices leaving it wait in a free list and are re-targeted before
// any new one is made. The scroll position is stored every frame and restored
// when the map is built.
class LevelSelect : public mf::Layer {
public:
    static constexpr int kSlices = 113;
    static constexpr int kLevels = 900;
    static constexpr float kInnerWidth = kSlices * MapSlice::kWidth;  // 128368
    // A fling goes on at this many times the finger's speed, up to the cap (units per second),
    // and slows down as every scroll view does: a fast one crosses about a fifth of the map.
    static constexpr float kFlingGain = 12;
    static constexpr float kFlingMaxSpeed = 90000;
    static constexpr float kJumpSeconds = 0.8f;

    // The map's scene, built over a few frames while the screen before it still shows.
    static mf::Scene* scene();
    static LevelSelect* create();
    bool init() override;
    // Builds the map, its later parts as steps of `building` (all now when it is nullptr).
    bool initIn(mf::Scene* building);

    // Stores the scroll position and rebuilds the slice window when its left slice changes or
    // the live slices no longer reach the right edge of the view.
    void updatePos(float x);
    // Clouds, then the slice window at the scroll view's last reported position.
    void update(float dt) override;
    // The rate prompt; the "map" section of the state dump while the map runs.
    void onEnter() override;
    void onExit() override;
    void onKeyReleased(int keyCode);
    // The level to play next: the newest record while it is open, else the level after it
    // (opened, or waiting for gold), and the last level once every level is passed.
    static int currentLevel();
    // The scroll position that shows `level`'s button in the middle of the view (as near as
    // the ends of the map allow).
    float offsetShowing(int level) const;
    // Scrolls to the current level (the jump button).
    void jumpToCurrent();
    // Keyboard and controller focus: Left and Right walk the levels in their order along the
    // path (the first arrow picks the level to play next) and scroll the map to keep the one
    // in the ring in view; Down goes to the row of corner buttons (settings, statistics, the
    // jump), where Left and Right walk the row, and Up goes back to the levels; Enter or Space
    // presses what the ring is on.
    void onMapKey(mf::KeyCode key);
    // Puts the map where `level`'s button stands in view (it stays if it is already).
    void scrollToLevel(int level);
    // The node name of what the ring is on ("level_N" for a level's button), "" for nothing.
    std::string focusName() const;
    int getFocusLevel() const { return focusLevel; }

    // --- read by tests, the benchmark and the state dump
    // ------------------------------------
    const std::map<int, MapSlice*>& getSlices() const { return slices; }
    const std::vector<MapSlice*>& getFreeSlices() const { return freeSlices; }
    mf::ui::ScrollView* getScrollView() const { return scrollView; }
    mf::Sprite* getCloud(int i) const { return clouds[size_t(i)]; }
    float getCurrentX() const { return currentX; }
    SettingBtn* getSettingButton() const { return settingButton; }
    GoldLabel* getGoldLabel() const { return goldLabel; }
    mf::Node* getJumpButton() const { return jumpButton; }
    mf::Node* getStatsButton() const { return statsButton; }
    // The live button showing `level`, or nullptr.
    MapBtnUnit* findButton(int level) const;
    // The map that runs now, or nullptr.
    static LevelSelect* running();

    std::map<int, MapSlice*> slices;
    std::vector<MapSlice*> freeSlices;
    mf::ui::ScrollView* scrollView = nullptr;
    std::array<mf::Sprite*, 2> clouds{};
    // The three slice backgrounds, held while the map shows so that none is decoded mid-glide.
    std::array<mf::RefPtr<mf::Texture>, 3> backgrounds{};
    bool cloudsMoveNow = false;  // the clouds move every other frame (see update)
    SettingBtn* settingButton = nullptr;
    GoldLabel* goldLabel = nullptr;
    mf::Node* jumpButton = nullptr;
    mf::Node* statsButton = nullptr;
    float currentX = 0.0f;
    float lastFloor = -10.0f;

private:
    // The scroll view the slices live in, and the clouds over it.
    void addScrollView();
    void addCornerWidgets();
    void restoreScroll();
    // `x` taken onto the map: an offset that is not finite or lies off the map is moved to the
    // nearest edge (logged), and the view is put there too.
    float saneOffset(float x);
    void showRatePrompt();
    // Keeps the ring on its target as the map moves.
    void followFocus();

    // The corner buttons the ring can go to, left to right.
    std::vector<mf::ui::Widget*> cornerControls() const;

    int focusLevel = -1;   // the level the ring is on, -1 before an arrow
    int focusCorner = -1;  // the corner button the ring is on (in `cornerControls`), or -1
    mf::ui::FocusRing* focusRing = nullptr;
};
