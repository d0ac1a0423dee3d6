#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/script/StateDump.h"
#include "engine/ui/ScrollView.h"
#include "levelmap/RateNode.h"
#include "tests/levelmap/MapTestSupport.h"
#include "ui/StatsPanel.h"

namespace {

using maptest::GameFixture;

class LevelSelectTest : public GameFixture {
protected:
    static std::vector<int> live(const LevelSelect* map) {
        std::vector<int> out;
        for (const auto& [index, slice] : map->getSlices()) {
            out.push_back(index);
        }
        return out;
    }
    // Every slice the map made, live or waiting for reuse.
    static int madeSlices(const LevelSelect* map) {
        return int(map->getSlices().size() + map->getFreeSlices().size());
    }
};

// The window holds the slices in view and the next one to the right, and nothing outside the
// map, wherever the stored position puts it.
TEST_F(LevelSelectTest, TheSliceWindowFollowsTheRestoredPosition) {
    const struct {
        int stored;
        float x;  // where the map opens
        std::vector<int> slices;
    } cases[] = {
        {0, 0, {0, 1}},
        {-1500, -1500, {1, 2, 3}},
        {-1135, -1135, {0, 1, 2}},
        {-1136, -1136, {1, 2}},
        {-127232, -127232, {112}},  // the end of the map
        {5000, 0, {0, 1}},          // beyond the start: clamped
        {-900000, -127232, {112}},  // beyond the end: clamped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store()->SetScrollX(c.stored);
        LevelSelect* map = openMap();
        ASSERT_NE(map, nullptr);
        EXPECT_FLOAT_EQ(map->getScrollView()->getInnerContainerPosition().x, c.x);
        EXPECT_EQ(live(map), c.slices);
        EXPECT_EQ(map->getFreeSlices().size(), 0u);
        for (const auto& [index, slice] : map->getSlices()) {
            EXPECT_FLOAT_EQ(slice->getPositionX(), float(index) * MapSlice::kWidth);
            EXPECT_EQ(slice->getButton(0)->getIndex(), index * 8);
        }
        frames(1);
        EXPECT_EQ(store()->GetScrollX(), int(c.x));
    }
}

// On the 4:3 screen the 640-high map is enlarged to fill the height; the window is reckoned
// with the design width.
TEST_F(LevelSelectTest, TheTallScreenEnlargesTheMap) {
    struct Restore {
        ~Restore() { GameCfg::getInstance()->setScreenKind(1); }
    } restore;
    GameCfg::getInstance()->setScreenKind(3);
    store()->SetScrollX(-200);
    LevelSelect* map = openMap();
    EXPECT_EQ(map->getScrollView()->getContentSize(), mf::Size(853.3333f, 640));
    EXPECT_FLOAT_EQ(map->getScrollView()->getScale(), 1.2f);
    // Slice 2 starts at 1136 - 200 = 936, inside the design width of 1024.
    EXPECT_EQ(live(map), (std::vector<int>{0, 1, 2}));
}

// Whatever the screen's width and however the map is scrolled (small steps either way, jumps,
// both ends), the live slices cover every point of the view.
TEST_F(LevelSelectTest, TheLiveSlicesCoverTheWholeViewAtEveryWidthAndPosition) {
    struct Restore {
        ~Restore() { GameCfg::getInstance()->setScreenKind(1); }
    } restore;
    std::vector<float> path;
    for (float x = 0; x >= -6000; x -= 53) {
        path.push_back(x);
    }
    for (float x = -6000; x <= 0; x += 61) {
        path.push_back(x);
    }
    for (float x : {-300.0f, -1135.0f, -1136.0f, -50000.7f, -127232.0f, -126000.0f, -2.0f}) {
        path.push_back(x);
    }
    for (int kind : {0, 1, 2, 3}) {  // 960, 1136 and 1386 x 640, 1024 x 768
        GameCfg::getInstance()->setScreenKind(kind);
        SCOPED_TRACE(kind);
        store()->SetScrollX(0);
        LevelSelect* map = openMap();
        ASSERT_NE(map, nullptr);
        // The view's width in the map's own units (the 4:3 map is enlarged).
        const float view = map->getScrollView()->getContentSize().width;
        for (float x : path) {
            map->getScrollView()->setInnerContainerPosition(mf::Vec2(x, 0));
            frames(1);
            const int from = int(std::floor(-x / MapSlice::kWidth));
            const int to = std::min(LevelSelect::kSlices - 1,
                                    int(std::ceil((view - x) / MapSlice::kWidth)) - 1);
            for (int i = from; i <= to; ++i) {
                ASSERT_EQ(map->getSlices().count(i), 1u) << "x " << x << ", slice " << i;
            }
        }
        EXPECT_LE(madeSlices(map), 5);
    }
}

// A page kind without button positions (a broken position file) still shows its 8 buttons
// apart and inside the page, so that every level stays reachable.
TEST_F(LevelSelectTest, APageWithoutPositionsLaysItsButtonsInARow) {
    GameCfg* cfg = GameCfg::getInstance();
    const std::vector<mf::Vec2> saved = cfg->mapNodes[0];
    cfg->mapNodes[0].clear();
    LevelSelect* map = openMap();
    cfg->mapNodes[0] = saved;
    ASSERT_EQ(map->getSlices().count(0), 1u);
    const MapSlice* slice = map->getSlices().at(0);
    std::set<float> xs;
    for (int k = 0; k < MapSlice::kButtons; ++k) {
        const mf::Vec2 p = slice->getButton(k)->getPosition();
        EXPECT_GT(p.x, 0);
        EXPECT_LT(p.x, MapSlice::kWidth);
        EXPECT_GT(p.y, 0);
        EXPECT_LT(p.y, MapSlice::kHeight);
        xs.insert(p.x);
    }
    EXPECT_EQ(xs.size(), 8u);
    EXPECT_EQ(loggedStarting("MapSlice: page kind 0 has 0 button positions"), 1);
}

TEST_F(LevelSelectTest, ScrollingInsideASliceRebuildsNothingButStoresEveryFrame) {
    LevelSelect* map = openMap();
    const auto before = map->getSlices();
    lines.clear();
    for (float x : {-10.0f, -400.0f, -3.0f, -1000.0f}) {
        map->getScrollView()->setInnerContainerPosition(mf::Vec2(x, 0));
        frames(1);
        EXPECT_EQ(store()->GetScrollX(), int(x));
    }
    EXPECT_EQ(map->getSlices(), before);
    EXPECT_EQ(loggedStarting("LevelSelect::updatePos"), 0);
    EXPECT_EQ(loggedStarting("MapSlice::updateIndex"), 0);
}

// An offset no scroll can give (set on the view by hand here, as bad input could) is taken
// back onto the map: the view, the live slices and the stored position all stay sane, and the
// map keeps working afterwards.
TEST_F(LevelSelectTest, AnOffsetOffTheMapOrNotFiniteIsTakenBackToTheNearestEdge) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float x;
        float sane;
        std::vector<int> slices;
    } cases[] = {
        {-inf, -127232, {112}},
        {inf, 0, {0, 1}},
        {std::numeric_limits<float>::quiet_NaN(), 0, {0, 1}},
        {-3e38f, -127232, {112}},
        {2147483648.0f, 0, {0, 1}},
    };
    LevelSelect* map = openMap();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        map->getScrollView()->setInnerContainerPosition(mf::Vec2(-5000, 0));
        frames(1);
        lines.clear();
        map->getScrollView()->setInnerContainerPosition(mf::Vec2(c.x, 0));
        frames(1);
        EXPECT_FLOAT_EQ(map->getScrollView()->getInnerContainerPosition().x, c.sane);
        EXPECT_FLOAT_EQ(map->getCurrentX(), c.sane);
        EXPECT_EQ(live(map), c.slices);
        EXPECT_EQ(store()->GetScrollX(), int(c.sane));
        EXPECT_EQ(loggedStarting("LevelSelect: scroll offset"), 1);
    }
    map->getScrollView()->setInnerContainerPosition(mf::Vec2(-1500, 0));
    frames(1);
    EXPECT_EQ(live(map), (std::vector<int>{1, 2, 3}));
}

// Scrolling the whole map one way and back re-targets the same few slices, each showing its
// own levels, and the last slice hides the buttons past level 900.
TEST_F(LevelSelectTest, SlicesAreRecycledAcrossTheWholeMap) {
    LevelSelect* map = openMap();
    std::set<const MapSlice*> seen;
    auto check = [&] {
        for (const auto& [index, slice] : map->getSlices()) {
            seen.insert(slice);
            ASSERT_EQ(slice->getIndex(), index);
            for (int k = 0; k < 8; ++k) {
                const MapBtnUnit* b = slice->getButton(k);
                ASSERT_EQ(b->getIndex(), index * 8 + k);
                ASSERT_EQ(b->isVisible(), index * 8 + k < 900);
            }
        }
        ASSERT_LE(madeSlices(map), 4);
    };
    for (float x = 0; x >= -127232; x -= 700) {
        map->getScrollView()->setInnerContainerPosition(mf::Vec2(x, 0));
        frames(1);
        check();
    }
    map->getScrollView()->jumpToRight();
    frames(1);
    check();
    EXPECT_EQ(live(map), std::vector<int>{112});
    for (float x = -127232; x <= 0; x += 900) {
        map->getScrollView()->setInnerContainerPosition(mf::Vec2(x, 0));
        frames(1);
        check();
    }
    EXPECT_LE(seen.size(), 4u);
}

TEST_F(LevelSelectTest, ADragFollowsTheFingerAndAFlingCarriesOnWithoutBouncing) {
    LevelSelect* map = openMap();
    auto* input = director()->getEventDispatcher();
    // Pulling right at the start of the map does not move it.
    input->touchBegan(1, mf::Vec2(300, 300));
    for (int i = 1; i <= 10; ++i) {
        input->touchMoved(1, mf::Vec2(300 + 40.0f * float(i), 300));
        frames(1);
    }
    input->touchEnded(1, mf::Vec2(700, 300));
    frames(30);
    EXPECT_FLOAT_EQ(map->getScrollView()->getInnerContainerPosition().x, 0);

    // A fast swipe to the left moves the map with the finger, then further on its own.
    input->touchBegan(2, mf::Vec2(1000, 300));
    for (int i = 1; i <= 8; ++i) {
        input->touchMoved(2, mf::Vec2(1000 - 100.0f * float(i), 300));
        frames(1);
    }
    const float released = map->getScrollView()->getInnerContainerPosition().x;
    EXPECT_LT(released, -700);
    input->touchEnded(2, mf::Vec2(200, 300));
    frames(300);  // a fast fling glides for about three seconds
    const float rest = map->getScrollView()->getInnerContainerPosition().x;
    EXPECT_LT(rest, released);
    EXPECT_FLOAT_EQ(map->getCurrentX(), rest);
    EXPECT_EQ(store()->GetScrollX(), int(rest));
    EXPECT_EQ(map->getSlices().begin()->first, int(-rest / 1136));
}

// The jump button scrolls from anywhere to the level to play next: the newest open record, or
// the level after a passed one (opened by the pass, or waiting for gold).
TEST_F(LevelSelectTest, TheJumpButtonLandsOnTheCurrentLevel) {
    const struct {
        std::vector<int> states;
        int current;
        int storedX;
    } cases[] = {
        {{Open}, 0, -90000},
        {std::vector<int>(437, Passed2), 437, 0},
        {std::vector<int>(19, Passed1), 19, -127232},  // a tenth level, waiting for gold
        {[] {
             std::vector<int> s(500, Passed3);
             s.push_back(Open);
             return s;
         }(),
         500, -3000},
        {std::vector<int>(900, Passed3), 899, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        setRecords(maptest::records(c.states));
        store()->_rate = 1;  // no rate prompt over the map
        store()->SetScrollX(c.storedX);
        LevelSelect* map = openMap();
        ASSERT_NE(map->getJumpButton(), nullptr);
        EXPECT_EQ(LevelSelect::currentLevel(), c.current);
        tapNode(map->getJumpButton());
        frames(int(LevelSelect::kJumpSeconds * 60) + 5);
        const MapBtnUnit* button = map->findButton(c.current);
        ASSERT_NE(button, nullptr) << "the level's slice is not live";
        const float onScreen = centreOf(button).x;
        EXPECT_GE(onScreen, 0);
        EXPECT_LE(onScreen, 1136);
        EXPECT_EQ(store()->GetScrollX(), int(map->getCurrentX()));
    }
}

// A fling travels in proportion to the finger's speed, up to a cap, and a few of the fastest
// cross the whole map.
TEST_F(LevelSelectTest, AFlingTravelsWithItsSpeed) {
    LevelSelect* map = openMap();
    auto* input = director()->getEventDispatcher();
    // Swipes left at `step` units a frame for 6 frames from the middle of the map; how far the
    // map went after the finger left.
    const auto glide = [&](float step) {
        map->getScrollView()->setInnerContainerPosition(mf::Vec2(-60000, 0));
        frames(1);
        input->touchBegan(3, mf::Vec2(1000, 300));
        for (int i = 1; i <= 6; ++i) {
            input->touchMoved(3, mf::Vec2(1000 - step * float(i), 300));
            frames(1);
        }
        const float released = map->getScrollView()->getInnerContainerPosition().x;
        input->touchEnded(3, mf::Vec2(1000 - step * 6, 300));
        frames(400);
        EXPECT_FALSE(map->getScrollView()->isAutoScrolling());
        return released - map->getScrollView()->getInnerContainerPosition().x;
    };
    const float slow = glide(20);
    const float fast = glide(40);
    EXPECT_GT(slow, 1000);
    EXPECT_NEAR(fast / slow, 2, 0.1);
    // The cap: a swipe far beyond it glides no farther than one at the cap.
    EXPECT_NEAR(glide(150), glide(400), 1);

    // From level 1 to level 900 with the fastest flings.
    map->getScrollView()->setInnerContainerPosition(mf::Vec2(0, 0));
    frames(1);
    int flings = 0;
    while (map->getScrollView()->getInnerContainerPosition().x > -127232 && flings < 100) {
        input->touchBegan(4, mf::Vec2(1000, 300));
        for (int i = 1; i <= 6; ++i) {
            input->touchMoved(4, mf::Vec2(1000 - 150.0f * float(i), 300));
            frames(1);
        }
        input->touchEnded(4, mf::Vec2(100, 300));
        frames(400);
        ++flings;
    }
    std::printf("level 900 is %d flings from level 1\n", flings);
    EXPECT_LE(flings, 6);
}

// The map's statistics button opens the panel: the levels played, five to a page, turned with
// its arrows (by tap or by key), closed by the back key.
TEST_F(LevelSelectTest, TheStatisticsPanelOpensFromTheMapAndTurnsItsPages) {
    for (int level : {3, 1, 40, 2, 7, 899, 12}) {
        store()->RecordGameStart(level);
    }
    store()->_rate = 1;
    LevelSelect* map = openMap();
    ASSERT_NE(map->getStatsButton(), nullptr);
    tapNode(map->getStatsButton());
    frames(1);
    StatsPanel* panel = StatsPanel::shown();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLevels(), (std::vector<int>{1, 2, 3, 7, 12, 40, 899}));
    EXPECT_EQ(panel->getPageCount(), 2);
    tapNode(panel->getChildByName("btn_next"));
    frames(1);
    EXPECT_EQ(panel->getPage(), 1);
    tapNode(panel->getChildByName("btn_next"));  // the last page stays
    EXPECT_EQ(panel->getPage(), 1);
    const rapidjson::Document d = [] {
        rapidjson::Document doc;
        doc.Parse(mf::StateDump::toJson().c_str());
        return doc;
    }();
    ASSERT_TRUE(d["statsPanel"].IsObject());
    EXPECT_EQ(d["statsPanel"]["page"].GetInt(), 1);
    EXPECT_EQ(d["statsPanel"]["levels"].Size(), 2u);

    // The keys walk the panel's buttons as in every dialog.
    auto* layer = dynamic_cast<ModelLayer*>(panel->getParent());
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->keyFocus().handle(mf::KeyCode::Left));
    const std::string focused = layer->keyFocus().focusedName();
    EXPECT_TRUE(focused == "btn_prev" || focused == "btn_next" || focused == "btn_close")
        << focused;

    backKey();
    frames(1);
    EXPECT_EQ(StatsPanel::shown(), nullptr);
    EXPECT_NE(LevelSelect::running(), nullptr) << "the back key closed the panel, not the map";
}

TEST_F(LevelSelectTest, ThePositionIsRestoredWhenTheMapOpensAgain) {
    LevelSelect* map = openMap();
    map->getScrollView()->setInnerContainerPosition(mf::Vec2(-50000.7f, 0));
    frames(2);
    EXPECT_EQ(store()->GetScrollX(), -50000);
    map = openMap();
    EXPECT_FLOAT_EQ(map->getScrollView()->getInnerContainerPosition().x, -50000);
    EXPECT_EQ(live(map), (std::vector<int>{44, 45, 46}));
}

TEST_F(LevelSelectTest, CloudsDriftLeftAndWrapToTheRightAtANewHeight) {
    LevelSelect* map = openMap();
    mf::Sprite* cloud = map->getCloud(0);
    // 2 points a frame, in steps of 4 every other frame.
    cloud->setPosition(-1130, 50);
    frames(2);
    EXPECT_FLOAT_EQ(cloud->getPositionX(), -1134);
    EXPECT_FLOAT_EQ(cloud->getPositionY(), 50);
    frames(2);
    EXPECT_FLOAT_EQ(cloud->getPositionX(), 1134);
    EXPECT_GE(cloud->getPositionY(), 0);
    EXPECT_LT(cloud->getPositionY(), 200);
}

// The rate dialog opens when the first level without a record is a tenth level, until the
// player has rated; the first rating pays 500 gold.
TEST_F(LevelSelectTest, TheRatePromptFollowsTheRecordCount) {
    const struct {
        int records;
        int rated;
        bool prompt;
    } cases[] = {{1, 0, false}, {8, 0, false}, {9, 0, true},  {10, 0, false},
                 {19, 0, true}, {29, 0, true}, {9, 1, false}, {19, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        setRecords(maptest::records(std::vector<int>(size_t(c.records), Passed3)));
        store()->_rate = c.rated;
        LevelSelect* map = openMap();
        RateNode* rate = find<RateNode>(map);
        EXPECT_EQ(rate != nullptr, c.prompt);
        if (rate != nullptr) {
            EXPECT_EQ(rate->getParent()->getLocalZOrder(), 10);
        }
    }
}

TEST_F(LevelSelectTest, TheFirstRatingPaysOnceAndCallsTheHost) {
    setRecords(maptest::records(std::vector<int>(9, Passed1)));
    LevelSelect* map = openMap();
    frames(90);  // the dialog has dropped in
    RateNode* rate = find<RateNode>(map);
    ASSERT_NE(rate, nullptr);
    tapNode(rate->findDescendant("btn_rate"));
    frames(1);
    EXPECT_EQ(find<RateNode>(map), nullptr);
    EXPECT_EQ(store()->_gold, 1000);
    EXPECT_EQ(store()->_rate, 1);
    EXPECT_EQ(logged("RateMe: the player chose to rate the game"), 1);
    map = openMap();
    EXPECT_EQ(find<RateNode>(map), nullptr);
    EXPECT_EQ(store()->_gold, 1000);
}

TEST_F(LevelSelectTest, TheStateDumpDescribesTheWindowAndItsButtons) {
    setRecords(maptest::records({Passed2}));
    store()->SetScrollX(-1500);
    openMap();
    const std::string json = mf::StateDump::toJson();
    EXPECT_NE(json.find("\"scrollX\":-1500,\"liveSlices\":[1,2,3],\"freeSlices\":0"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"level\":8,\"state\":0,\"hint\":false}"), std::string::npos);
    EXPECT_NE(json.find("{\"level\":9,\"state\":1,\"hint\":false}"), std::string::npos);
    show(mf::Scene::create());
    EXPECT_EQ(mf::StateDump::toJson().find("\"scrollX\""), std::string::npos);
}

}  // namespace
