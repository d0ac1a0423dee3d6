/*
 * Opens the dialogs that a tap on a map button brings up, one to start an open level and one to
 * unlock a level with gold, and checks what they show, store and lead to. A test first writes
 * records and gold to the store, then opens the map, taps, and runs frames before it looks for the
 * result in the scene and the store. Levels are counted from 0 here but from 1 on screen, so index
 * 41 reads "Lv.42".
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/layout/Timeline.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "levelmap/LevelPrepare.h"
#include "play/GameLayer.h"
#include "tests/levelmap/MapTestSupport.h"
#include "ui/Settings.h"
#include "ui/Toast.h"

namespace {

using maptest::GameFixture;

class LevelPrepareTest : public GameFixture {
protected:
    // `root` must have a child of this name that is a Text.
    static std::string text(mf::Node* root, const char* name) {
        return dynamic_cast<mf::ui::Text*>(root->getChildByName(name))->getString();
    }
    // Returns the picture names in the order star_1 to star_3, so a comparison also tells which
    // star is lit.
    static std::vector<std::string> stars(mf::Node* root) {
        std::vector<std::string> out;
        for (const char* name : {"star_1", "star_2", "star_3"}) {
            out.push_back(
                dynamic_cast<mf::ui::ImageView*>(root->getChildByName(name))->getTextureName());
        }
        return out;
    }
};

TEST_F(LevelPrepareTest, TheDialogShowsTheBestScoreAndTheStars) {
    const std::string won = "map/star.png";
    const std::string empty = "map/star_null.png";
    // Passed0 is a pass without a star; each state after it lights one more, from the first star
    // on.
    const struct {
        MapBtnState state;
        int score;
        std::vector<std::string> stars;
    } cases[] = {
        {Open, 0, {empty, empty, empty}},    {Passed0, 70, {empty, empty, empty}},
        {Passed1, 300, {won, empty, empty}}, {Passed2, 1234, {won, won, empty}},
        {Passed3, 99999, {won, won, won}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        // Level 0 gets a score of 10 that no case expects, so reading the wrong record would be
        // noticed.
        setRecords(maptest::records({Passed1, c.state}, {10, c.score}));
        // The dialog is never added to a scene, so this pointer is what keeps it alive.
        mf::RefPtr<LevelPrepare> dialog(LevelPrepare::create(1));
        EXPECT_EQ(text(dialog->getRoot(), "txt_title"), "Lv.2");
        EXPECT_EQ(text(dialog->getRoot(), "txt_score"), std::to_string(c.score));
        EXPECT_EQ(stars(dialog->getRoot()), c.stars);
        EXPECT_EQ(dialog->getContentSize().width,
                  dialog->getRoot()->getChildByName("bk")->getContentSize().width);
    }
    // A never-played open level (no record yet).
    setRecords(maptest::records({Passed1}));
    mf::RefPtr<LevelPrepare> fresh(LevelPrepare::create(1));
    EXPECT_EQ(text(fresh->getRoot(), "txt_score"), "0");
    EXPECT_EQ(stars(fresh->getRoot()), std::vector<std::string>(3, empty));
}

TEST_F(LevelPrepareTest, ContinueOpensThePlayScreenOfThatLevelAndCancelCloses) {
    skipLeakCheck();  // the play screen fills the card caches
    // Records for levels 0 to 40 leave 41 as the next one to play.
    setRecords(maptest::records(std::vector<int>(41, Passed1)));
    // Eight buttons to a slice put level 41 on slice 5 (41 / 8), which starts at 5 * 1136, so the
    // map opens with that slice at the left edge.
    store()->SetScrollX(-5 * 1136);
    LevelSelect* map = openMap();
    tapNode(map->findButton(41));
    frames(70);
    auto* dialog = find<LevelPrepare>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog->getRoot(), "txt_title"), "Lv.42");
    tapNode(dialog->getRoot()->getChildByName("btn_cancel"));
    frames(1);
    EXPECT_EQ(find<LevelPrepare>(), nullptr);
    // Cancelling has to take away the layer around the dialog too, not just the dialog.
    EXPECT_EQ(find<ModelLayer>(), nullptr);

    // Opening it a second time also shows that cancelling left the map usable.
    tapNode(map->findButton(41));
    frames(70);
    dialog = find<LevelPrepare>();
    ASSERT_NE(dialog, nullptr);
    tapNode(dialog->getRoot()->getChildByName("btn_continue"));
    frames(1);
    auto* game = find<GameLayer>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLevelIndex(), 41);
    EXPECT_EQ(LevelSelect::running(), nullptr);
}

class UnlockTest : public GameFixture {
protected:
    // Levels 0 to 8 passed: level 9 waits for its gold. Opens its unlock dialog.
    UnlockNode* openUnlock(int gold) {
        setRecords(maptest::records(std::vector<int>(9, Passed2)));
        store()->SetGold(gold);
        store()->_rate = 1;  // nine records would bring up the rate dialog first
        map = openMap();
        // Level 9 sits on the second slice, and its button must be on screen for the tap to hit
        // it.
        scrollToLevel(map, 9);
        tapNode(map->findButton(9));
        frames(80);
        // Null if no dialog came up, so callers assert on it before going on.
        return find<UnlockNode>();
    }
    // The reward may fall on either kind of tool, so the tests compare the sum: 20 before it, 21
    // to 23 after it.
    int tools() const { return store()->_remove + store()->_refresh; }
    LevelSelect* map = nullptr;
};

TEST_F(UnlockTest, TooLittleGoldChangesNothing) {
    // One short of the price of 50.
    UnlockNode* dialog = openUnlock(49);
    ASSERT_NE(dialog, nullptr);
    tapNode(dialog->getRoot()->getChildByName("btn_continue"));
    frames(60);
    EXPECT_EQ(find<UnlockNode>(), dialog);
    EXPECT_EQ(store()->_gold, 49);
    EXPECT_EQ(store()->GetLevelState(9), GoldLocked);
    EXPECT_EQ(store()->GetUnlockLevel(), 9);
    ASSERT_NE(map->findButton(9), nullptr);
    EXPECT_EQ(map->findButton(9)->getState(), GoldLocked);
    EXPECT_EQ(tools(), 20);
}

// A double tap pays once and stores 1 to 3 tools with the payment; the unlock animation's
// "bounce" shows them, once; the level stays open when it scrolls out of the window and back.
TEST_F(UnlockTest, FiftyGoldOpensTheLevelOnceAndTheAnimationPaysATool) {
    UnlockNode* dialog = openUnlock(50);
    ASSERT_NE(dialog, nullptr);
    mf::Node* pay = dialog->getRoot()->getChildByName("btn_continue");
    // Worked out before the first tap, since paying closes the dialog and the button goes with it.
    const mf::Vec2 p = centreOf(pay);
    tap(p);
    // No frame runs between the taps, so the second one arrives before anything has been updated.
    tap(p);
    frames(1);
    EXPECT_EQ(store()->_gold, 0);
    EXPECT_EQ(store()->GetLevelData(9).state, Open);
    EXPECT_EQ(store()->GetUnlockLevel(), 10);
    EXPECT_EQ(find<UnlockNode>(), nullptr);
    EXPECT_EQ(find<ModelLayer>(), nullptr);
    MapBtnUnit* b = map->findButton(9);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getState(), Open);
    EXPECT_TRUE(b->getTimeline()->isPlaying());
    EXPECT_FALSE(b->hasHint());
    // The tools are already stored while the animation still plays; this sum must hold to the end
    // of the test.
    const int rewarded = tools();
    EXPECT_GE(rewarded, 21);
    EXPECT_LE(rewarded, 23);
    EXPECT_EQ(find<ToastNode>(), nullptr);

    frames(60);  // the animation runs past its "bounce" frame and ends
    EXPECT_EQ(logged("MapBtnUnit::onFrameEvent"), 1);
    EXPECT_NE(find<ToastNode>(), nullptr);
    frames(120);
    EXPECT_EQ(tools(), rewarded);

    // 20000 / 1136 is about 17.6, far from slice 1, so the button leaves the window and is set up
    // again from the store on the way back.
    map->getScrollView()->setInnerContainerPosition(mf::Vec2(-20000, 0));
    frames(1);
    map->getScrollView()->setInnerContainerPosition(mf::Vec2(0, 0));
    frames(1);
    // Looked up again, because slices are reused and the earlier pointer may now show another
    // level.
    b = map->findButton(9);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getState(), Open);
    EXPECT_TRUE(b->hasHint());
    EXPECT_TRUE(b->getRoot()->getChildByName("level_action")->isVisible());
    EXPECT_FALSE(b->getRoot()->getChildByName("lock")->isVisible());
    EXPECT_EQ(tools(), rewarded);
}

// Scrolling the button away while its unlock plays still pays the reward, once, and the
// button that shows a gold-locked level later has a whole padlock again.
TEST_F(UnlockTest, AnUnlockCutShortByScrollingStillPaysOnce) {
    UnlockNode* dialog = openUnlock(200);
    ASSERT_NE(dialog, nullptr);
    tapNode(dialog->getRoot()->getChildByName("btn_continue"));
    // Few enough frames that the reward is still to be shown, which the assertion on
    // isRewardPending confirms.
    frames(5);
    MapBtnUnit* b = map->findButton(9);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isRewardPending());
    map->getScrollView()->setInnerContainerPosition(mf::Vec2(-20000, 0));
    frames(120);
    EXPECT_GE(tools(), 21);
    EXPECT_LE(tools(), 23);
    // `b` is still the same button object, though its slice has left level 9 behind.
    EXPECT_FALSE(b->isRewardPending());
    mf::Node* lock = b->getRoot()->getChildByName("lock");
    EXPECT_EQ(lock->getOpacity(), 255);
    EXPECT_FLOAT_EQ(lock->getScale(), 0.75f);  // as laid out, before the unlock
    EXPECT_EQ(store()->_gold, 150);
}

// Whatever comes after the payment, before the animation shows the reward (leaving the map by
// the back key or the home button, scrolling away), the tools are stored exactly once.
TEST_F(UnlockTest, TheToolRewardIsKeptOnceWhateverThePlayerDoesNext) {
    const struct {
        const char* name;
        // The steps run later, inside the loop, so `map` is then the one opened for that round.
        std::function<void()> next;
    } cases[] = {
        {"back key", [] { backKey(); }},
        {"home button", [this] { map->getSettingButton()->homeCallback(); }},
        {"another scene", [] { director()->replaceScene(mf::Scene::create()); }},
        {"scrolled away",
         [this] { map->getScrollView()->setInnerContainerPosition(mf::Vec2(-20000, 0)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to 10 of each, or the rewards of earlier rounds would add up and break the 21 to 23
        // range.
        store()->SetRemove(10);
        store()->SetRefresh(10);
        UnlockNode* dialog = openUnlock(100);
        ASSERT_NE(dialog, nullptr);
        tapNode(dialog->getRoot()->getChildByName("btn_continue"));
        frames(1);
        c.next();
        // Long enough for a late second payment to show up in the sum.
        frames(120);
        EXPECT_EQ(store()->_gold, 50);
        EXPECT_GE(tools(), 21);
        EXPECT_LE(tools(), 23);
        // The saved text must agree with the value in memory, so the reward would not be lost on a
        // restart.
        EXPECT_EQ(store()->storage().get("remove"), std::to_string(store()->_remove));
        EXPECT_EQ(store()->storage().get("refresh"), std::to_string(store()->_refresh));
    }
}

TEST_F(UnlockTest, CancelClosesWithoutPaying) {
    // Plenty of gold, so an unchanged balance comes from cancelling and not from being unable to
    // pay.
    UnlockNode* dialog = openUnlock(500);
    ASSERT_NE(dialog, nullptr);
    tapNode(dialog->getRoot()->getChildByName("btn_cancel"));
    frames(1);
    EXPECT_EQ(find<UnlockNode>(), nullptr);
    EXPECT_EQ(store()->_gold, 500);
    EXPECT_EQ(store()->GetLevelState(9), GoldLocked);
}

}  // namespace
