/*
 * Checks a map button from its face to what a tap on it opens. Some tests build a lone button and
 * retarget it with updateIndex; others store level records, open the whole map and send touches
 * through the event dispatcher, then search the running scene for the dialog or toast that
 * resulted. The user data and the captured log are shared through the fixture, so records have to
 * be stored before the map or button that shows them is made.
 */
#include <set>
#include <string>
#include <vector>

#include "engine/i18n/Localization.h"
#include "engine/layout/Timeline.h"
#include "engine/ui/Text.h"
#include "levelmap/LevelPrepare.h"
#include "tests/levelmap/MapTestSupport.h"
#include "ui/Toast.h"

namespace {

using maptest::GameFixture;

// The face's parts that shownChildren looks at. A part missing from this list is not seen by the
// state test, and a name listed here must match a child of the button's root, because the lookup
// result is used directly.
const char* const kFaceChildren[] = {"lock",   "level_lock", "level_unlock", "level_action",
                                     "star_0", "star_1",     "star_2",       "star_3"};

class MapBtnUnitTest : public GameFixture {
protected:
    static std::set<std::string> shownChildren(const MapBtnUnit* b) {
        std::set<std::string> out;
        for (const char* name : kFaceChildren) {
            if (b->getRoot()->getChildByName(name)->isVisible()) {
                out.insert(name);
            }
        }
        return out;
    }
    static mf::ui::Text* number(const MapBtnUnit* b, const char* name) {
        return dynamic_cast<mf::ui::Text*>(b->getRoot()->getChildByName(name));
    }
    // Taps the button of `level` on a map scrolled so that the level is in view.
    MapBtnUnit* tapLevel(LevelSelect* map, int level) {
        MapBtnUnit* b = map->findButton(level);
        EXPECT_NE(b, nullptr);
        // EXPECT_NE records a failure but lets the function go on, and ASSERT_NE cannot be used in
        // a function that returns a value, hence this second check.
        if (b != nullptr) {
            tapNode(b);
        }
        return b;
    }
};

TEST_F(MapBtnUnitTest, EachStateShowsItsFace) {
    // Levels 0 to 8 recorded; 9 is the first without a record.
    setRecords(maptest::records(
        {Passed3, Passed2, Passed1, Passed0, Open, Passed1, Passed1, Passed1, Passed1}));
    using S = std::set<std::string>;
    // Comparing the whole set also catches a part that should be hidden. Level 3 is passed without
    // stars, yet its number is the level_lock one. Levels 9 and 19 are gold-locked because they
    // show as 10 and 20, while 10 is plainly locked.
    const struct {
        int level;
        MapBtnState state;
        S shown;
        bool hint;
    } cases[] = {
        {0, Passed3, S{"level_unlock", "star_3"}, false},
        {1, Passed2, S{"level_unlock", "star_2"}, false},
        {2, Passed1, S{"level_unlock", "star_1"}, false},
        {3, Passed0, S{"level_lock", "star_0"}, false},
        {4, Open, S{"level_action"}, true},
        {9, GoldLocked, S{"lock", "level_lock"}, false},
        {10, Locked, S{"level_lock"}, false},
        {19, GoldLocked, S{"lock", "level_lock"}, false},
    };
    LevelSelect* map = openMap();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        scrollToLevel(map, c.level);
        const MapBtnUnit* b = map->findButton(c.level);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getState(), c.state);
        EXPECT_EQ(shownChildren(b), c.shown);
        EXPECT_EQ(b->hasHint(), c.hint);
        // The pulse has to stop on a hidden number too, so the actions are counted in every state,
        // not just the open one.
        EXPECT_EQ(number(b, "level_action")->getNumberOfRunningActions() > 0, c.state == Open);
    }
}

// Short numbers are drawn large; long ones shrink to stay inside the button's ring (60 units
// across its 96-unit face).
TEST_F(MapBtnUnitTest, TheNumberShrinksWithItsDigitsAndStaysInsideTheRing) {
    // The index counts from 0 and the number shown from 1, so index 8 is the last with one digit
    // and 98 the last with two.
    const struct {
        int index;
        const char* shown;
        float largest;  // the scale a number of this length is drawn at when it fits
    } cases[] = {{0, "1", 1.3f},   {8, "9", 1.3f},    {9, "10", 1.2f},
                 {98, "99", 1.2f}, {99, "100", 1.1f}, {899, "900", 1.1f}};
    mf::RefPtr<MapBtnUnit> b(MapBtnUnit::create(0, nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        b->updateIndex(c.index);
        for (const char* name : {"level_lock", "level_unlock", "level_action"}) {
            EXPECT_EQ(number(b.get(), name)->getString(), c.shown);
        }
        // The open level's number pulses instead, from this scale up to 1.15 times it.
        for (const char* name : {"level_lock", "level_unlock"}) {
            const mf::ui::Text* t = number(b.get(), name);
            EXPECT_LE(t->getScale(), c.largest + 1e-4f);
            // At scale 1.1 a number fits up to about 54.5 units of unscaled width (54.5 x 1.1 =
            // 59.95); a wider one must be drawn smaller than its largest scale.
            EXPECT_LE(t->getContentSize().width * t->getScale(), 60.01f);
            if (c.shown[1] == '\0') {
                EXPECT_FLOAT_EQ(t->getScale(), c.largest) << "one digit always fits";
            }
        }
    }
}

// The padlock of a gold-locked level (every tenth) leaves its number whole.
TEST_F(MapBtnUnitTest, ThePadlockLeavesTheNumberWhole) {
    mf::RefPtr<MapBtnUnit> b(MapBtnUnit::create(0, nullptr));
    for (int index : {9, 99, 899}) {
        SCOPED_TRACE(index);
        b->updateIndex(index);
        // Set after updateIndex, which picks a state from the records and would replace this one.
        b->setState(GoldLocked);
        mf::Node* lock = b->getRoot()->getChildByName("lock");
        const mf::ui::Text* shown = number(b.get(), "level_lock");
        ASSERT_TRUE(lock->isVisible());
        ASSERT_TRUE(shown->isVisible());
        EXPECT_FALSE(lock->getBoundingBox().intersectsRect(shown->getBoundingBox()));
    }
}

TEST_F(MapBtnUnitTest, RetargetingTheOpenButtonDropsItsHintAndPulse) {
    setRecords(maptest::records({Passed1}));
    mf::RefPtr<MapBtnUnit> b(MapBtnUnit::create(1, nullptr));
    ASSERT_TRUE(b->hasHint());
    // The same button moves from the open level 1 to the passed level 0, so whatever the open
    // state added must be taken away again.
    b->updateIndex(0);
    EXPECT_FALSE(b->hasHint());
    EXPECT_EQ(b->getState(), Passed1);
    mf::ui::Text* action = number(b.get(), "level_action");
    EXPECT_FALSE(action->isVisible());
    EXPECT_EQ(action->getNumberOfRunningActions(), 0u);
    // The pulse changes the scale, so stopping it midway is not enough: the one-digit scale has to
    // be put back.
    EXPECT_FLOAT_EQ(action->getScale(), 1.3f);
    b->updateIndex(1);
    EXPECT_TRUE(b->hasHint());
    // A pointer left over from the first time the level was open would make this 4.
    EXPECT_EQ(b->getChildrenCount(), 3u) << "the touch target, the face and one hint pointer";
}

// What a tap opens, by the state of the level and of the one before it.
TEST_F(MapBtnUnitTest, ATapOpensTheDialogTheStateAllows) {
    const struct {
        std::vector<int> records;
        int level;
        const char* opens;  // "prepare", "unlock" or "toast"
    } cases[] = {
        {{Passed1}, 0, "prepare"},
        {{Passed1}, 1, "prepare"},  // the open level
        {{Passed1}, 2, "toast"},    // locked
        {{Passed1, Passed1, Passed1, Passed1, Passed1, Passed1, Passed1, Passed1, Passed0},
         9,
         "toast"},
        {{Passed1, Passed1, Passed1, Passed1, Passed1, Passed1, Passed1, Passed1, Passed1},
         9,
         "unlock"},
        {{Passed1, Passed1, Passed1, Passed1, Passed1, Passed1, Passed1, Passed1, Passed3},
         9,
         "unlock"},
        {{Passed1}, 19, "toast"},  // gold-locked far ahead
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        setRecords(maptest::records(c.records));
        store()->_rate = 1;  // keeps the rate dialog out of the way
        LevelSelect* map = openMap();
        scrollToLevel(map, c.level);
        // Level 9 is tapped in three cases; without clearing, its click line would be counted 2
        // and then 3 times instead of once.
        lines.clear();
        tapLevel(map, c.level);
        const std::string what = c.opens;
        EXPECT_EQ(logged("MapBtnUnit::clicked() lvl = " + std::to_string(c.level)), 1);
        EXPECT_EQ(find<LevelPrepare>() != nullptr, what == "prepare");
        EXPECT_EQ(find<UnlockNode>() != nullptr, what == "unlock");
        // Both dialogs are found as a ModelLayer, whereas the toast is not one.
        EXPECT_EQ(find<ModelLayer>() != nullptr, what != "toast");
        EXPECT_EQ(find<ToastNode>() != nullptr, what == "toast");
        // Only the plainly locked level logs this line; the gold-locked ones show a toast without
        // it.
        EXPECT_EQ(logged("Level not started " + std::to_string(c.level)), c.level == 2 ? 1 : 0);
        if (auto* dialog = find<ModelLayer>()) {
            EXPECT_EQ(dialog->getLocalZOrder(), 1);
            EXPECT_EQ(dialog->getParent(), director()->getRunningScene());
        }
    }
}

// The locked-level notice and the prepare dialog's title are the game's own words: a missing
// or broken text file leaves them as they are.
TEST_F(MapBtnUnitTest, TheNoticeAndTheLevelTitleNeedNoTextFile) {
    // Swaps in an empty text table for the length of the test. The destructor puts the saved one
    // back before the member table is destroyed, even when an ASSERT leaves the test early.
    struct NoTexts {
        mf::Localization empty;
        mf::Localization* saved = mf::Localization::getCurrent();
        NoTexts() { mf::Localization::setCurrent(&empty); }
        ~NoTexts() { mf::Localization::setCurrent(saved); }
    } noTexts;
    setRecords(maptest::records({Passed1}));
    store()->_rate = 1;
    LevelSelect* map = openMap();
    tapLevel(map, 2);
    auto* toast = find<ToastNode>();
    // Without the null check, find would start from the running scene and could return a text that
    // has nothing to do with the toast.
    auto* notice = toast != nullptr ? find<mf::ui::Text>(toast) : nullptr;
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getString(), "PASS PRE LEVEL PLEASE");
    mf::RefPtr<LevelPrepare> dialog(LevelPrepare::create(1));
    auto* title = dynamic_cast<mf::ui::Text*>(dialog->getRoot()->getChildByName("txt_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Lv.2");
}

TEST_F(MapBtnUnitTest, ADragThatStartsOnAButtonScrollsAndOpensNothing) {
    LevelSelect* map = openMap();
    MapBtnUnit* b = map->findButton(0);
    const mf::Vec2 p = centreOf(b);
    auto* input = director()->getEventDispatcher();
    input->touchBegan(1, p);
    for (int i = 1; i <= 5; ++i) {
        // Five steps of 20 units to the left end at p.x - 100, where the touch is then released.
        input->touchMoved(1, mf::Vec2(p.x - 20.0f * float(i), p.y));
    }
    input->touchEnded(1, mf::Vec2(p.x - 100, p.y));
    frames(1);
    EXPECT_EQ(find<ModelLayer>(), nullptr);
    // The map opens at 0, so a negative position shows that the content followed the finger to the
    // left.
    EXPECT_LT(map->getScrollView()->getInnerContainerPosition().x, 0);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
}

}  // namespace
