/*
 * Builds the level map and keeps only a small window of its pages alive while it scrolls. The
 * scroll view's listener records the offset in currentX, and update hands that to updatePos each
 * frame, which stores it, parks pages that left the window in freeSlices and re-targets them to
 * the pages coming in. A page passes its new levels on to its buttons, which read their state from
 * the store. The scroll view has to exist before a position is restored, and the page window has
 * to be current before the focus ring looks for its button.
 */
#include "levelmap/LevelSelect.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/FuncRunTimeTracker.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/script/StateDump.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextsAhead.h"
#include "levelmap/DailyCalendar.h"
#include "levelmap/MapBtnUnit.h"
#include "levelmap/RateNode.h"
#include "model/GameCfg.h"
#include "play/GameHeader.h"
#include "progress/UserData.h"
#include "ui/ModelLayer.h"
#include "ui/MusicManager.h"
#include "ui/SceneFlow.h"
#include "ui/Services.h"
#include "ui/Settings.h"
#include "ui/StatsPanel.h"

namespace {

// Set by onEnter and cleared by onExit, but only by the map it points to. It holds no reference,
// so it is valid just between those two calls.
LevelSelect* g_running = nullptr;

std::string backgroundName(int index) {
    // Three pictures repeat along the map: pages 0, 1 and 2 show bk1, bk2 and bk3, and page 3
    // starts again with bk1.
    return "map/bk" + std::to_string(index % 3 + 1) + ".png";
}

// Slices come out in ascending page order because they sit in a std::map. Level numbers here are
// zero-based, one less than the number drawn on the button.
void writeMapState(const LevelSelect& map, mf::StateDump::Writer& w) {
    w.StartObject();
    w.Key("scrollX");
    w.Int(int(map.getCurrentX()));
    w.Key("liveSlices");
    w.StartArray();
    for (const auto& [index, slice] : map.getSlices()) {
        w.Int(index);
    }
    w.EndArray();
    w.Key("freeSlices");
    w.Int(int(map.getFreeSlices().size()));
    w.Key("focus");
    mf::StateDump::nameOrNull(w, map.focusName());
    w.Key("buttons");
    w.StartArray();
    for (const auto& [index, slice] : map.getSlices()) {
        for (int k = 0; k < MapSlice::kButtons; ++k) {
            const MapBtnUnit* b = slice->getButton(k);
            // A hidden button stands for a level past the last one, so page 112 reports only
            // levels 896 to 899.
            if (b == nullptr || !b->isVisible()) {
                continue;
            }
            w.StartObject();
            w.Key("level");
            w.Int(b->getIndex());
            w.Key("state");
            w.Int(int(b->getState()));
            w.Key("hint");
            w.Bool(b->hasHint());
            w.EndObject();
        }
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace

// --- MapSlice
// ---------------------------------------------------------------------------------

MapSlice* MapSlice::create(int index, LevelSelect* map) {
    return mf::createRef<MapSlice>(index, map);
}

// The buttons are first made with their place 0 to 7 as the level. The closing updateIndex call
// gives them their real levels and positions, and it needs the background and all eight buttons to
// exist by then.
bool MapSlice::init(int sliceIndex, LevelSelect* owner) {
    if (!mf::ui::Widget::init()) {
        return false;
    }
    map = owner;
    setContentSize(mf::Size(kWidth, kHeight));
    setAnchorPoint(mf::Vec2(0, 0));  // placed by its bottom-left corner, like the pages
    background = mf::ui::ImageView::create(backgroundName(sliceIndex));
    background->setAnchorPoint(mf::Vec2(0, 0));
    addChild(background);
    for (int k = 0; k < kButtons; ++k) {
        MapBtnUnit* b = MapBtnUnit::create(k, this);
        if (b == nullptr) {
            mf::log("MapSlice: button %d could not be made", k);
            return false;
        }
        buttons[size_t(k)] = b;
        addChild(b);
    }
    updateIndex(sliceIndex);
    return true;
}

// Works without a live slice, so offsetShowing and scrollToLevel can aim at a button whose page
// has not been made yet. In the fallback row button 0 stands at x 71 and button 7 at x 1065, both
// at height 320.
mf::Vec2 MapSlice::buttonPosition(int kind, int k) {
    const std::vector<mf::Vec2> positions = GameCfg::getInstance()->getMapNodePos(kind);
    // A short position list (a broken position file) puts the missing buttons in a row
    // across the middle of the page, so that every level can still be reached.
    return size_t(k) < positions.size()
               ? positions[size_t(k)]
               : mf::Vec2((float(k) + 0.5f) * kWidth / kButtons, kHeight / 2);
}

// Re-targets the page in place: the same nodes get a new picture, new positions and new levels. It
// serves both a fresh slice from init and a used one from the free list, so it must set everything
// that depends on the page number.
void MapSlice::updateIndex(int sliceIndex) {
    mf::FuncRunTimeTracker tracker("MapSlice::updateIndex");
    index = sliceIndex;
    background->loadTexture(backgroundName(sliceIndex));
    // Ten button layouts repeat along the map, so page 23 uses layout 3. offsetShowing and
    // scrollToLevel take the same remainder and have to change together with this one.
    kind = sliceIndex % 10;
    const std::vector<mf::Vec2> positions = GameCfg::getInstance()->getMapNodePos(kind);
    // A short list is only logged here; buttonPosition supplies the places that are missing.
    if (positions.size() < size_t(kButtons)) {
        mf::log("MapSlice: page kind %d has %d button positions, %d needed", kind,
                int(positions.size()), kButtons);
    }
    for (int k = 0; k < kButtons; ++k) {
        MapBtnUnit* b = buttons[size_t(k)];
        // Page 2, button 3 is level 2 * 8 + 3 = 19.
        const int level = sliceIndex * kButtons + k;
        // Shown again first, because a reused slice may have been the last page with some of its
        // buttons hidden.
        b->setVisible(true);
        b->setPosition(buttonPosition(kind, k));
        b->updateIndex(level);
        // 113 pages hold 904 buttons for 900 levels, so the last four buttons of page 112 are
        // hidden.
        if (level >= LevelSelect::kLevels) {
            b->setVisible(false);
        }
    }
}

// --- LevelSelect
// ------------------------------------------------------------------------------

mf::Scene* LevelSelect::scene() {
    mf::Scene* s = mf::Scene::create();
    s->setName("LevelSelect");  // the state dump's "scene"
    // The scene is handed to initIn so that the build steps can be queued on it. If the layer
    // cannot be made, the scene is returned without it.
    if (LevelSelect* layer = mf::createRefWith<LevelSelect>(&LevelSelect::initIn, s)) {
        s->addChild(layer);
    }
    return s;
}

LevelSelect* LevelSelect::create() {
    return mf::createRef<LevelSelect>();
}

LevelSelect* LevelSelect::running() {
    return g_running;
}

bool LevelSelect::init() {
    return initIn(nullptr);
}

// Each step relies on the ones queued before it, so their order matters. The steps capture this
// and therefore need the layer to live until the last of them has run.
bool LevelSelect::initIn(mf::Scene* building) {
    if (!mf::Layer::init()) {
        return false;
    }
    auto* keys = mf::EventListenerKeyboard::create();
    // Back acts when the key is released, while the focus keys act when they are pressed.
    keys->onKeyReleased = [this](mf::KeyCode k) { onKeyReleased(int(k)); };
    keys->onKeyPressed = [this](mf::KeyCode k) { onMapKey(k); };
    mf::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys,
                                                                                              this);
    mf::Singleton<MusicManager>::getInstance()->PlayBackGroundMusic(0);

    // The three slice backgrounds are asked for first and held, so that re-targeting a slice
    // while the map glides never waits for a picture. Each of the steps below is a small part
    // of a frame.
    SceneFlow::addPictureSteps(
        building, {backgroundName(0), backgroundName(1), backgroundName(2), "map/cloud.png"});
    mf::Scene::buildStep(building, [this] {
        for (int i = 0; i < 3; ++i) {
            backgrounds[size_t(i)] =
                mf::Director::getInstance()->getTextureCache()->addImage(backgroundName(i));
        }
    });
    // Goes before the steps below: update moves the clouds and reads the scroll view, and
    // restoreScroll puts pages into it.
    mf::Scene::buildStep(building, [this] { addScrollView(); });
    mf::Scene::buildStep(building, [this] {
        scheduleUpdate();
        addCornerWidgets();
    });
    mf::Scene::buildStep(building, [this] {
        const mf::Size design = GameCfg::getInstance()->getDesignSize();
        if (mf::ui::Button* dailyButton = makeDailyButton()) {
            dailyButton->setPosition(mf::Vec2(design.width - 56, design.height - 52));
            addChild(dailyButton);
        }
    });
    // Makes the first pages, so it has to come before the text step, which would otherwise find no
    // level numbers to draw ahead.
    mf::Scene::buildStep(building, [this] { restoreScroll(); });
    // The texts on the map (the level numbers above all) are drawn ahead, one a step: the
    // first frame would otherwise draw them all, the first in a font costing most of a frame.
    mf::Scene::buildStep(building,
                         [this, building] { mf::ui::rasterizeTextsInSteps(building, this); });
    return true;
}

void LevelSelect::addScrollView() {
    const mf::Size design = GameCfg::getInstance()->getDesignSize();
    scrollView = mf::ui::ScrollView::create();
    scrollView->setContentSize(design);
    // The 640-high map is enlarged to fill the taller 4:3 screen.
    if (std::fabs(design.height - 768) < 0.001f) {
        // Scaled by 1.2, this view covers 1024 x 768. Offsets stay in unscaled map units, so code
        // that needs the visible width of the map takes the scroll view's content size and not the
        // design size.
        scrollView->setContentSize(mf::Size(853.3333f, 640));
        scrollView->setScale(1.2f);
    }
    scrollView->setPosition(mf::Vec2(0, 0));
    scrollView->setTouchEnabled(true);
    scrollView->setDirection(mf::ui::ScrollView::Direction::HORIZONTAL);
    scrollView->setBounceEnabled(false);
    scrollView->setFling(kFlingGain, kFlingMaxSpeed);
    // Only records the offset. The page work waits for update, so several scroll events within one
    // frame cost one pass through updatePos.
    scrollView->addEventListener([this](mf::Ref*, mf::ui::ScrollViewEventType) {
        currentX = scrollView->getInnerContainerPosition().x;
        mf::log("Current x pos = %f", currentX);
    });
    addChild(scrollView);
    scrollView->setInnerContainerSize(mf::Size(kInnerWidth, MapSlice::kHeight));

    // The two clouds start side by side, one design width apart: the first over the screen, the
    // second just right of it. update keeps that distance.
    for (size_t i = 0; i < clouds.size(); ++i) {
        clouds[i] = mf::Sprite::create("map/cloud.png");
        clouds[i]->setAnchorPoint(mf::Vec2(0, 0));
        clouds[i]->setPosition(i == 0 ? 0 : design.width, 0);
        addChild(clouds[i]);
    }
}

// The settings button and the gold label start left of the screen and bounce into place, while the
// two buttons on the right stand still from the start.
void LevelSelect::addCornerWidgets() {
    const mf::Size design = GameCfg::getInstance()->getDesignSize();
    if (SettingBtn* settings = SettingBtn::create()) {
        settings->setHomeCallback([] {
            mf::log("home call back");
            mf::Director::getInstance()->replaceScene(SceneFlow::welcome());
        });
        settings->setPosition(-150, 50);
        settings->runAction(mf::EaseBounceOut::create(mf::MoveTo::create(0.8f, mf::Vec2(50, 50))));
        addChild(settings);
        settingButton = settings;
    }
    if (GoldLabel* gold = GoldLabel::create()) {
        gold->setScale(1.1f);
        gold->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
        const mf::Size s = gold->getContentSize();
        // The centre of the label rests half its width plus 20 from the left edge and starts 200
        // further left. A label 200 wide rests at x 120 and starts at x -80.
        const mf::Vec2 place(s.width * 0.5f + 20, design.height - 20 - s.height * 0.5f);
        gold->setPosition(place.x - 200, place.y);
        gold->runAction(mf::EaseBounceOut::create(mf::MoveTo::create(0.8f, place)));
        addChild(gold);
        goldLabel = gold;
    }
    // The jump to the current level and the statistics, in the bottom right corner.
    auto cornerButton = [this, design](const char* picture, const char* pressed, const char* name,
                                       float fromRight, std::function<void()> action) {
        mf::ui::Button* b = mf::ui::Button::create(picture, pressed);
        // The member then stays null and the rest of the map still works, since cornerControls
        // leaves out a button that was not made.
        if (b == nullptr) {
            mf::log("LevelSelect: the button %s could not be made", name);
            return b;
        }
        b->setName(name);
        b->setPosition(mf::Vec2(design.width - fromRight, 50));
        // The sound comes with the press and the action with the release; other touch events do
        // nothing. The listener takes over the action, because the helper's own parameter is gone
        // once it returns.
        b->addTouchEventListener(
            [action = std::move(action)](mf::Ref*, mf::ui::TouchEventType type) {
                if (type == mf::ui::TouchEventType::BEGAN) {
                    mf::Singleton<MusicManager>::getInstance()->PlayButton();
                } else if (type == mf::ui::TouchEventType::ENDED) {
                    action();
                }
            });
        // Height 5 puts the button above the map and the clouds, yet below the rate prompt's layer
        // at 10.
        addChild(b, 5);
        return b;
    };
    jumpButton = cornerButton("map/btn_current.png", "map/btn_current_p.png", "btn_current", 50,
                              [this] { jumpToCurrent(); });
    statsButton = cornerButton("common/btn_stats.png", "common/btn_stats_p.png", "btn_stats", 140,
                               [this] { StatsPanel::open(this, 10); });
}

// The number of records is used as a count, so the newest record has index records - 1. With 5
// records the answer is level 4 while that is open, otherwise level 5. The clamps give level 0 for
// an empty store and level 899 when all 900 are recorded.
int LevelSelect::currentLevel() {
    const int records = store()->GetUnlockLevel();
    const int newest = std::clamp(records - 1, 0, kLevels - 1);
    if (store()->GetLevelState(newest) == Open) {
        return newest;
    }
    return std::clamp(records, 0, kLevels - 1);
}

// Offsets run from 0 at the left end of the map down to -range at the right end. In a view 1136
// wide, a button at x 300 on page 1 gives 568 - (1136 + 300) = -868. A button at x 100 on page 0
// would give 468, which the clamp turns into 0.
float LevelSelect::offsetShowing(int level) const {
    level = std::clamp(level, 0, kLevels - 1);
    const int slice = level / MapSlice::kButtons;
    const float inSlice = MapSlice::buttonPosition(slice % 10, level % MapSlice::kButtons).x;
    const float view = scrollView->getContentSize().width;
    const float range = std::max(kInnerWidth - view, 0.0f);
    return std::clamp(view / 2 - (float(slice) * MapSlice::kWidth + inSlice), -range, 0.0f);
}

void LevelSelect::jumpToCurrent() {
    const int level = currentLevel();
    const float x = offsetShowing(level);
    const float range = kInnerWidth - scrollView->getContentSize().width;
    mf::log("LevelSelect: to the current level %d at x %f", level + 1, double(x));
    // The offset becomes a share of the scrollable range: with a range of 127232, x = -63616 is 50
    // percent. Without any range 0 is passed, which avoids a division by zero.
    scrollView->scrollToPercentHorizontal(range > 0 ? -x * 100 / range : 0, kJumpSeconds);
}

void LevelSelect::restoreScroll() {
    const int stored = store()->GetScrollX();
    const float range = kInnerWidth - scrollView->getContentSize().width;
    // The percentage is only logged; the position below is set from the stored x.
    const float percent = range > 0 ? float(-stored) * 100.0f / range : 0.0f;
    mf::log("ScrollWidth = %f, xPercent = %f, xScroll = %d", double(range), double(percent),
            stored);
    // The stored x itself is restored: going through the percentage would round it, and a
    // position on a slice edge would then open the window one slice off.
    const float x = std::clamp(float(stored), -std::max(range, 0.0f), 0.0f);
    // In a view 1136 wide, a stored 5 becomes 0 and a stored -200000 becomes -127232.
    if (x != float(stored)) {
        mf::log("LevelSelect: stored scroll position %d lies outside the map; clamped", stored);
    }
    // The offset is read back from the scroll view, so currentX holds what the view really took.
    // updatePos then makes the first pages: lastFloor starts at -10, which matches no page, so
    // this first call cannot return early.
    scrollView->setInnerContainerPosition(mf::Vec2(x, 0));
    currentX = scrollView->getInnerContainerPosition().x;
    updatePos(currentX);
}

// A valid offset passes through untouched. Otherwise currentX and the view are corrected as well,
// because update would hand in the same bad value again on the next frame.
float LevelSelect::saneOffset(float x) {
    const float range = std::max(kInnerWidth - scrollView->getContentSize().width, 0.0f);
    if (std::isfinite(x) && x >= -range && x <= 0) {
        return x;
    }
    // Minus infinity goes to the right end of the map and plus infinity to the left end. NaN fails
    // every comparison and so lands at 0.
    const float sane = std::isfinite(x) ? std::clamp(x, -range, 0.0f) : (x < 0 ? -range : 0.0f);
    mf::log("LevelSelect: scroll offset %f lies off the map; moved to %f", double(x), double(sane));
    currentX = sane;
    scrollView->setInnerContainerPosition(mf::Vec2(sane, 0));
    return sane;
}

// The offset is cleaned first, since everything below turns it into whole numbers and a cast of
// NaN or infinity to int is undefined. In a view 1136 wide, x = -2000 gives left page 1 and last
// visible page 2; pages 1 to 3 become live, so page 3 is ready before it shows.
void LevelSelect::updatePos(float x) {
    x = saneOffset(x);
    store()->SetScrollX(int(x));
    const float designWidth = GameCfg::getInstance()->getDesignSize().width;
    const float indexFloor = std::floor(x / -MapSlice::kWidth);
    // The last slice with a pixel in view. A view wider than a slice can need a new slice on
    // the right while the left one stays the same, so both ends decide whether to rebuild.
    const int lastInView = int(std::ceil((designWidth - x) / MapSlice::kWidth)) - 1;
    // In a view 1386 wide, x = 0 makes pages 0 and 1 live. At x = -1000 the left page is still 0
    // but page 2 has come into view, and this test catches it. A page number past the map counts
    // as live, or the window would be rebuilt every frame there: at the right end of the 1024-wide
    // screen the sum gives page 113, which does not exist.
    const bool lastIsLive =
        lastInView >= kSlices || lastInView < 0 || slices.count(lastInView) != 0;
    // The usual way out, as most frames do not cross a page edge.
    if (std::fabs(lastFloor - indexFloor) < 0.00001f && lastIsLive) {
        return;
    }
    float indexCeil = std::ceil(x / -MapSlice::kWidth);
    // If the left edge of this page is already on screen, the page after it is taken too.
    if (indexCeil * MapSlice::kWidth + x < designWidth) {
        indexCeil += 1;
    }
    indexCeil = std::max(indexCeil, float(lastInView));
    lastFloor = indexFloor;
    mf::log("LevelSelect::updatePos indexFloor %f, indexCeil %f", double(indexFloor),
            double(indexCeil));

    // Only pages of the map exist: a position outside it never asks for others.
    const int first = std::max(0, int(indexFloor));
    const int last = std::min(kSlices - 1, int(indexCeil));
    // Pages leaving the window are collected before new ones are wanted, so the loop below can
    // reuse them at once. They stay children of the scroll view, which keeps the bare pointers in
    // freeSlices valid.
    for (auto it = slices.begin(); it != slices.end();) {
        if (it->first < first || it->first > last) {
            freeSlices.push_back(it->second);
            it = slices.erase(it);
        } else {
            ++it;
        }
    }
    for (int d = first; d <= last; ++d) {
        if (slices.count(d) != 0) {
            continue;
        }
        MapSlice* slice = nullptr;
        if (!freeSlices.empty()) {
            slice = freeSlices.back();
            freeSlices.pop_back();
            slice->updateIndex(d);
        } else {
            slice = MapSlice::create(d, this);
            // The page stays out of slices, so findButton returns nullptr for its levels.
            if (slice == nullptr) {
                mf::log("LevelSelect: slice %d could not be made", d);
                continue;
            }
            // Only a new slice is added; a reused one is still a child of the scroll view.
            scrollView->addChild(slice);
        }
        slice->setPosition(float(d) * MapSlice::kWidth, 0);
        slices[d] = slice;
    }
}

void LevelSelect::update(float) {
    // The clouds drift 2 points a frame, moved 4 points every other frame: the same speed and
    // path, and every other frame repeats the one before, which then costs no drawing.
    cloudsMoveNow = !cloudsMoveNow;
    const float width = GameCfg::getInstance()->getDesignSize().width;
    for (mf::Sprite* cloud : clouds) {
        if (!cloudsMoveNow) {
            break;
        }
        mf::Vec2 p = cloud->getPosition();
        p.x -= 4;
        // A cloud that has left on the left goes behind the other one at a random height below
        // 200. With a width of 1136 it jumps from -1140 to 1132, exactly one width right of the
        // other cloud, now at -4.
        if (p.x < -width) {
            p.x += 2 * width;
            p.y = float(mf::random::fraction() * 200.0);
        }
        cloud->setPosition(p);
    }
    // The pages come before the ring, because followFocus looks for its button among the live
    // slices.
    updatePos(currentX);
    followFocus();
}

void LevelSelect::onEnter() {
    mf::Layer::onEnter();
    g_running = this;
    // The provider asks g_running and does not capture this map, so it writes null when no map
    // runs.
    mf::StateDump::addProvider("map", [](mf::StateDump::Writer& w) {
        if (g_running != nullptr) {
            writeMapState(*g_running, w);
        } else {
            w.Null();
        }
    });
    UserData* data = store();
    // Asks when the unlock count is 9, 19, 29 and so on, as long as _rate is still 0.
    if ((data->GetUnlockLevel() + 1) % 10 == 0 && data->_rate == 0) {
        showRatePrompt();
    }
}

void LevelSelect::onExit() {
    // If another map has entered before this one leaves, the pointer and the provider belong to
    // that map and stay.
    if (g_running == this) {
        g_running = nullptr;
        mf::StateDump::removeProvider("map");
    }
    mf::Layer::onExit();
}

void LevelSelect::showRatePrompt() {
    RateNode* dialog = RateNode::create();
    ModelLayer* layer = ModelLayer::create();
    if (dialog == nullptr || layer == nullptr) {
        mf::log("LevelSelect: the rate dialog could not be made");
        return;
    }
    const mf::Size d = GameCfg::getInstance()->getDesignSize();
    // The dialog starts half a screen above the top edge and drops to the centre: on a 640-high
    // design from y 960 to y 320.
    layer->addModelNode(dialog, mf::Vec2(d.width * 0.5f, d.height * 1.5f));
    dialog->runAction(mf::EaseBounceOut::create(
        mf::MoveTo::create(1.2f, mf::Vec2(d.width * 0.5f, d.height * 0.5f))));
    addChild(layer, 10);
}

void LevelSelect::onKeyReleased(int keyCode) {
    if (keyCode != int(mf::KeyCode::Back)) {
        return;
    }
    mf::Singleton<MusicManager>::getInstance()->PlayButton();
    mf::Director::getInstance()->replaceScene(SceneFlow::welcome());
}

MapBtnUnit* LevelSelect::findButton(int level) const {
    auto it = slices.find(level / MapSlice::kButtons);
    // Integer division rounds toward zero, so level -1 would look up page 0 and then index the
    // buttons with -1. followFocus does pass -1 while no level has the focus.
    if (level < 0 || it == slices.end()) {
        return nullptr;
    }
    return it->second->getButton(level % MapSlice::kButtons);
}
