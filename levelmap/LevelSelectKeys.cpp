// Keyboard and controller focus on the level map.
#include <algorithm>
#include <limits>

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

void LevelSelect::scrollToLevel(int level) {
    if (scrollView == nullptr || level < 0 || level >= kLevels) {
        return;
    }
    const int page = level / MapSlice::kButtons;
    const float x = float(page) * MapSlice::kWidth +
                    MapSlice::buttonPosition(page % 10, level % MapSlice::kButtons).x;
    const float view = scrollView->getContentSize().width;
    const float left = -currentX;
    if (x >= left + kEdgeMargin && x <= left + view - kEdgeMargin) {
        return;
    }
    // The button goes to the middle of the view, as far as the map's ends allow.
    const float range = std::max(kInnerWidth - view, 0.0f);
    const float target = std::clamp(view / 2 - x, -range, 0.0f);
    scrollView->stopAutoScroll();
    scrollView->setInnerContainerPosition(mf::Vec2(target, 0));
    currentX = target;
    updatePos(currentX);
}

std::string LevelSelect::focusName() const {
    if (focusOnSettings) {
        return settingButton != nullptr ? settingButton->getCheckBox()->getName() : "";
    }
    return focusLevel >= 0 ? "level_" + std::to_string(focusLevel) : "";
}

void LevelSelect::followFocus() {
    if (focusRing == nullptr) {
        return;
    }
    const mf::Node* target = nullptr;
    if (focusOnSettings && settingButton != nullptr) {
        target = settingButton->getCheckBox();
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
    if (arrow && focusRing == nullptr) {
        focusRing = mf::ui::FocusRing::create();
        addChild(focusRing, std::numeric_limits<int>::max());
    }
    if (arrow && focusLevel < 0) {
        // The first arrow picks the level to play next: the last one with a record.
        focusLevel = std::clamp(store()->GetUnlockLevel() - 1, 0, kLevels - 1);
        focusOnSettings = false;
    } else if (key == K::Down && settingButton != nullptr) {
        focusOnSettings = true;
    } else if (key == K::Up) {
        focusOnSettings = false;
    } else if ((key == K::Left || key == K::Right) && !focusOnSettings) {
        focusLevel = std::clamp(focusLevel + (key == K::Left ? -1 : 1), 0, kLevels - 1);
    } else if (key == K::Enter || key == K::Space) {
        if (focusOnSettings && settingButton != nullptr) {
            mf::ui::KeyFocus::tap(settingButton->getCheckBox());
        } else if (focusLevel >= 0) {
            scrollToLevel(focusLevel);
            if (MapBtnUnit* b = findButton(focusLevel)) {
                mf::Singleton<MusicManager>::getInstance()->PlayButton();
                b->clicked();
            }
        }
        return;
    }
    if (arrow) {
        if (!focusOnSettings) {
            scrollToLevel(focusLevel);
        }
        followFocus();
    }
}
