// Keyboard and controller focus on the level map.
#include <algorithm>
#include <limits>
#include <vector>

#include "engine/base/Singleton.h"
#include "engine/input/Touch.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/KeyFocus.h"
#include "engine/ui/ScrollView.h"
#include "levelmap/LevelSelect.h"
#include "levelmap/MapBtnUnit.h"
#include "ui/MusicManager.h"
#include "ui/Services.h"
#include "ui/Settings.h"

namespace {

// How close to the view's edges a focused button may come before the map scrolls.
constexpr float kEdgeMargin = 120;

}  // namespace

// Moves the map only when the button is outside the view or within 120 of its edge. With a view
// 1136 wide and currentX at -1136, buttons from x 1256 to 2152 leave the map where it is.
void LevelSelect::scrollToLevel(int level) {
    if (scrollView == nullptr || level < 0 || level >= kLevels) {
        return;
    }
    const int page = level / MapSlice::kButtons;
    const float x = float(page) * MapSlice::kWidth +
                    MapSlice::buttonPosition(page % 10, level % MapSlice::kButtons).x;
    const float left = -currentX;
    if (x >= left + kEdgeMargin && x <= left + scrollView->getContentSize().width - kEdgeMargin) {
        return;
    }
    // A glide still running would carry the map away from the position set below.
    scrollView->stopAutoScroll();
    // Set directly, without waiting for a scroll event. updatePos then makes the page live at
    // once, so the caller can use findButton right after this returns.
    currentX = offsetShowing(level);
    scrollView->setInnerContainerPosition(mf::Vec2(currentX, 0));
    updatePos(currentX);
}

// Collected anew on each call and sorted by place on screen, so focusCorner is an index that holds
// only for the current list and has to be checked against its size. The cast gives nullptr for a
// button that was not made, which drops it.
std::vector<mf::ui::Widget*> LevelSelect::cornerControls() const {
    std::vector<mf::ui::Widget*> out;
    if (settingButton != nullptr) {
        out.push_back(settingButton->getCheckBox());
    }
    for (mf::Node* n : {statsButton, jumpButton}) {
        if (auto* w = dynamic_cast<mf::ui::Widget*>(n); w != nullptr && w->isVisible()) {
            out.push_back(w);
        }
    }
    std::sort(out.begin(), out.end(), [](const mf::ui::Widget* a, const mf::ui::Widget* b) {
        return a->convertToWorldSpace(mf::Vec2()).x < b->convertToWorldSpace(mf::Vec2()).x;
    });
    return out;
}

// The corner row takes precedence over the level, which is remembered meanwhile. Names are
// zero-based: the first level is "level_0", the name its button gets in MapBtnUnit::updateIndex.
std::string LevelSelect::focusName() const {
    const std::vector<mf::ui::Widget*> corner = cornerControls();
    if (focusCorner >= 0) {
        return focusCorner < int(corner.size()) ? corner[size_t(focusCorner)]->getName() : "";
    }
    return focusLevel >= 0 ? "level_" + std::to_string(focusLevel) : "";
}

// Looks the target up each time, because a button node can show another level after its page is
// re-targeted. The ring is hidden while the focused level has no live page.
void LevelSelect::followFocus() {
    if (focusRing == nullptr) {
        return;
    }
    const std::vector<mf::ui::Widget*> corner = cornerControls();
    const mf::Node* target = nullptr;
    if (focusCorner >= 0 && focusCorner < int(corner.size())) {
        target = corner[size_t(focusCorner)];
    } else if (const MapBtnUnit* b = findButton(focusLevel)) {
        target = b->getTouchTarget();
    }
    if (target == nullptr) {
        focusRing->setVisible(false);
        return;
    }
    focusRing->frameNode(target);
}

void LevelSelect::onMapKey(mf::KeyCode key) {
    using K = mf::KeyCode;
    const bool arrow = key == K::Left || key == K::Right || key == K::Up || key == K::Down;
    const std::vector<mf::ui::Widget*> corner = cornerControls();
    if (arrow && focusRing == nullptr) {
        focusRing = mf::ui::FocusRing::create();
        addChild(focusRing, std::numeric_limits<int>::max());
    }
    const int step = key == K::Left ? -1 : 1;
    // Whichever arrow comes first is used up here: even Down only places the ring on a level.
    if (arrow && focusLevel < 0) {
        // The first arrow picks the level to play next.
        focusLevel = currentLevel();
        focusCorner = -1;
    } else if (key == K::Down && focusCorner < 0 && !corner.empty()) {
        focusCorner = 0;
    } else if (key == K::Up) {
        // focusLevel was kept while the ring was in the corner row, so the ring returns to that
        // level and the map scrolls to it below.
        focusCorner = -1;
    } else if ((key == K::Left || key == K::Right) && focusCorner >= 0) {
        // Both the row and the levels stop at their ends and do not wrap around.
        focusCorner = std::clamp(focusCorner + step, 0, int(corner.size()) - 1);
    } else if (key == K::Left || key == K::Right) {
        focusLevel = std::clamp(focusLevel + step, 0, kLevels - 1);
    } else if (key == K::Enter || key == K::Space) {
        if (focusCorner >= 0 && focusCorner < int(corner.size())) {
            mf::ui::KeyFocus::tap(corner[size_t(focusCorner)]);
        } else if (focusLevel >= 0) {
            // Scrolling first makes the page live, so the button can be found even if the player
            // had dragged the map far away.
            scrollToLevel(focusLevel);
            if (MapBtnUnit* b = findButton(focusLevel)) {
                // The sound is played here because clicked has none of its own; for a touch,
                // onTouch plays it on the press.
                mf::Singleton<MusicManager>::getInstance()->PlayButton();
                b->clicked();
            }
        }
        return;
    }
    if (arrow) {
        if (focusCorner < 0) {
            scrollToLevel(focusLevel);
        }
        followFocus();
    }
}
