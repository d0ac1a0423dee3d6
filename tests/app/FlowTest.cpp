#include <functional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/ExitNode.h"
#include "app/LoadingLayer.h"
#include "app/WelcomeScene.h"
#include "engine/backend/headless/NullRenderer.h"
#include "engine/script/StateDump.h"
#include "levelmap/LevelPrepare.h"
#include "play/GameLayer.h"
#include "tests/levelmap/MapTestSupport.h"
#include "ui/ModelLayer.h"
#include "ui/Settings.h"

namespace {

using maptest::GameFixture;

class FlowTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        installSceneFlow();
    }
    void warmUpMore(mf::Director* d) override {
        d->replaceScene(WelcomeScene::createScene());
        d->mainLoop(1.0f / 60);
        d->getRunningScene()->addChild(ExitNode::create());
        d->mainLoop(1.0f / 60);
    }
    WelcomeScene* welcome() const { return find<WelcomeScene>(); }
    // The welcome scene, its entrance animations finished.
    WelcomeScene* openWelcome() {
        show(WelcomeScene::createScene());
        frames(100);
        return welcome();
    }
    void pressPlayAndSlide() {
        mf::Node* play = welcome()->getChildByName("btn_play");
        const mf::Vec2 p = centreOf(play);
        auto* input = director()->getEventDispatcher();
        input->touchBegan(1, p);
        input->touchMoved(1, mf::Vec2(p.x + 3, p.y));
        frames(1);
        // The first movement is enough: the map runs before the finger is lifted.
        EXPECT_NE(LevelSelect::running(), nullptr);
        input->touchEnded(1, mf::Vec2(p.x + 3, p.y));
        frames(1);
    }
};

// Loading, welcome, the map, a level and back again by the back key, which never quits the
// game from the play screen or the map.
TEST_F(FlowTest, FromStartUpToALevelAndBack) {
    skipLeakCheck();  // the play screen fills the card caches
    show(LoadingLayer::scene());
    EXPECT_EQ(welcome(), nullptr);
    frames(40);
    ASSERT_NE(welcome(), nullptr);
    EXPECT_NE(mf::StateDump::toJson().find("\"welcome\":{\"exitDialog\":false,"),
              std::string::npos);
    frames(100);

    pressPlayAndSlide();
    LevelSelect* map = LevelSelect::running();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(mf::StateDump::toJson().find("\"welcome\""), std::string::npos);

    tapNode(map->findButton(0));
    frames(70);
    auto* prepare = find<LevelPrepare>();
    ASSERT_NE(prepare, nullptr);
    tapNode(prepare->getRoot()->getChildByName("btn_continue"));
    frames(1);
    auto* game = find<GameLayer>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLevelIndex(), 0);

    frames(30);
    // The back key pauses the level; the map asks first while the level goes on.
    backKey();
    frames(1);
    ASSERT_TRUE(game->isPaused());
    for (const char* button : {"btn_map", "btn_leave"}) {
        auto* modal = static_cast<ModelLayer*>(game->getPausePanel());
        ASSERT_NE(modal, nullptr);
        mf::Node* b = modal->getModelNode()->getChildByName(button);
        ASSERT_NE(b, nullptr) << button;
        tapNode(b);
    }
    frames(1);
    ASSERT_NE(LevelSelect::running(), nullptr);
    EXPECT_FALSE(director()->isEnding());

    lines.clear();
    backKey();
    frames(1);
    ASSERT_NE(welcome(), nullptr);
    EXPECT_EQ(welcome()->getExitLayer(), nullptr) << "the same back key must not ask to leave";
    EXPECT_FALSE(director()->isEnding());
    EXPECT_EQ(store()->_gold, 500);
    EXPECT_EQ(store()->GetLevelState(0), Open);
}

// On every screen the back key first closes the dialog on top, even while it still drops in;
// only the next back key leaves the screen.
TEST_F(FlowTest, TheBackKeyClosesTheTopDialogBeforeItLeavesTheScreen) {
    skipLeakCheck();  // the play screen fills the card caches
    const struct {
        const char* name;
        std::function<void()> open;  // opens the screen and its dialog
    } cases[] = {
        {"map, prepare dialog",
         [this] {
             tapNode(openMap()->findButton(0));
             frames(10);
         }},
        {"map, rate dialog",
         [this] {
             setRecords(maptest::records(std::vector<int>(9, Passed3)));
             openMap();
             frames(90);
         }},
        {"map, settings panel",
         [this] {
             tapNode(openMap()->getSettingButton());
             frames(30);
         }},
        {"play screen, five more cards",
         [this] {
             show(GameLayer::scene(0));
             frames(30);
             find<GameLayer>()->openMoreCard();
             frames(90);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store()->_rate = 0;
        setRecords("");
        c.open();
        mf::Scene* screen = director()->getRunningScene();
        ASSERT_EQ(count<ModelLayer>(), 1);
        backKey();
        frames(1);
        EXPECT_EQ(director()->getRunningScene(), screen);
        EXPECT_EQ(count<ModelLayer>(), 0);
        backKey();
        frames(1);
        EXPECT_NE(director()->getRunningScene(), screen);
        EXPECT_FALSE(director()->isEnding());
        show(mf::Scene::create());
    }
}

TEST_F(FlowTest, TheMapsHomeButtonLeadsToTheWelcomeScene) {
    LevelSelect* map = openMap();
    ASSERT_NE(map->getSettingButton(), nullptr);
    map->getSettingButton()->homeCallback();
    frames(1);
    EXPECT_EQ(logged("home call back"), 1);
    EXPECT_NE(welcome(), nullptr);
}

// The exit dialog's back-key paths: a dialog hidden by "no" still counts as open, and only a
// tap outside it (which removes its layer) lets the next back key ask again.
TEST_F(FlowTest, TheExitDialogsBackKeyPaths) {
    const struct {
        const char* name;
        const char* between;  // what happens after the first back key
        bool ends;
    } cases[] = {
        {"back twice", "", true},
        {"back, no, back", "btn_no", true},
        {"back, tap outside, back", "outside", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director()->reset();
        director()->setRenderView(new mf::NullRenderView("t", mf::Size(1136, 640)));
        director()->runWithScene(mf::Scene::create());
        WelcomeScene* w = openWelcome();
        ASSERT_NE(w, nullptr);
        backKey();
        frames(90);
        ASSERT_NE(w->getExitLayer(), nullptr);
        EXPECT_FALSE(director()->isEnding());
        EXPECT_NE(mf::StateDump::toJson().find("\"welcome\":{\"exitDialog\":true,"),
                  std::string::npos);
        const std::string between = c.between;
        if (between == "btn_no") {
            tapNode(find<ExitNode>()->findDescendant("btn_no"));
            frames(1);
            EXPECT_FALSE(w->getExitLayer()->isVisible());
        } else if (between == "outside") {
            tap(mf::Vec2(10, 10));
            frames(1);
            EXPECT_EQ(w->getExitLayer(), nullptr);
            EXPECT_EQ(find<ExitNode>(), nullptr);
        }
        backKey();
        frames(1);
        EXPECT_EQ(director()->isEnding(), c.ends);
        EXPECT_EQ(count<ExitNode>(), 1);
    }
}

}  // namespace
