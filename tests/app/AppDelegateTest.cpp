/*
 * Drives the application delegate through start-up, background and foreground with views that need
 * no window, and reads the outcome from the shared director, configuration and audio engine. Those
 * singletons outlive a test, so the fixture resets the director before and after each one. Tests
 * set up the view first, then launch, because start-up picks the design size from the view it
 * finds or makes.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/headless/NullRenderer.h"
#include "engine/director/Director.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderView.h"
#include "engine/scene/Scene.h"
#include "model/GameCfg.h"

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        mf::Director::getInstance()->reset();
        // Start-up installs the crash reporter in the data directory: keep it out of $HOME.
        mf::FileUtils::getInstance()->setWritablePath(::testing::TempDir() + "appdelegate");
    }
    void TearDown() override {
        // The factories the tests install capture their local variables by reference, and those
        // are gone by now, so the factory must not stay in place.
        mf::RenderView::setFactory({});
        mf::Director* d = mf::Director::getInstance();
        d->reset();
        // The director is shared by the whole process, so it is left with a plain view instead of
        // the test's own.
        d->setRenderView(new mf::NullRenderView("t", mf::Size(1136, 640)));
        mf::AudioEngine::stopAll();
        mf::CrashHandler::uninstall();
    }
    // Start-up without the loading scene (which opens the store): an empty first scene.
    void launch(AppDelegate& app) {
        // The first scene has to be set before the launch call, which is what would otherwise
        // bring up the loading scene.
        app.setFirstScene([] { mf::Director::getInstance()->runWithScene(mf::Scene::create()); });
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }
};

TEST_F(AppDelegateTest, AnExistingRenderViewIsKeptAndTheDesignSizeFollowsItsShape) {
    // Counts factory calls; it must stay 0, since the director already has a view when start-up
    // runs.
    int made = 0;
    mf::RenderView::setFactory([&made](const std::string& title) -> mf::RenderView* {
        ++made;
        return new mf::NullRenderView(title, mf::Size(1136, 640));
    });
    mf::Director::getInstance()->setRenderView(
        new mf::NullRenderView("host", mf::Size(2340, 1080)));
    AppDelegate app;
    launch(app);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(mf::Director::getInstance()->getRenderView()->getTitle(), "host");
    EXPECT_EQ(GameCfg::getInstance()->getScreenKind(), 2);
    // The height stays 640 and the width follows the shape: 2340 * 640 / 1080 = 1386.67, cut to
    // 1386. Slot 0 below is then at 693 + 200 = 893.
    EXPECT_EQ(mf::Director::getInstance()->getWinSize(), mf::Size(1386, 640));
    // The sword slots follow the chosen width: slot 0 at half of it plus 200.
    EXPECT_FLOAT_EQ(GameCfg::getInstance()->getSwordSlot(0).x, 1386.0f / 2 + 200);
    EXPECT_NEAR(mf::Director::getInstance()->getAnimationInterval(), 1.0 / 60, 1e-6);
}

TEST_F(AppDelegateTest, WithoutAViewStartUpMakesOneTitledMoonfold) {
    std::string title;
    mf::RenderView::setFactory([&title](const std::string& t) -> mf::RenderView* {
        title = t;
        return new mf::NullRenderView(t, mf::Size(1024, 768));
    });
    // Removing the view sends start-up to the factory, whose captured title shows what name it was
    // given.
    mf::Director::getInstance()->setRenderView(nullptr);
    AppDelegate app;
    launch(app);
    EXPECT_EQ(title, "Moonfold");
    EXPECT_EQ(mf::Director::getInstance()->getWinSize(), mf::Size(1024, 768));
}

TEST_F(AppDelegateTest, BackgroundStopsTheLoopAndPausesSoundForegroundResumesBoth) {
    mf::Director::getInstance()->setRenderView(new mf::NullRenderView("t", mf::Size(1136, 640)));
    // The sound is named by a relative path, so the assets folder must be searched before play2d
    // is called.
    mf::FileUtils::getInstance()->setSearchPaths({MOONFOLD_TEST_ASSETS});
    AppDelegate app;
    launch(app);
    const int track = mf::AudioEngine::play2d("sound/background0.mp3", true, 1.0f);
    ASSERT_NE(track, mf::AudioEngine::INVALID_AUDIO_ID);

    app.applicationDidEnterBackground();
    EXPECT_FALSE(mf::Director::getInstance()->isAnimating());
    EXPECT_EQ(mf::AudioEngine::getState(track), mf::AudioState::Paused);

    // The same track id is checked again, so the sound must resume where it was paused and not be
    // started as a new track.
    app.applicationWillEnterForeground();
    EXPECT_TRUE(mf::Director::getInstance()->isAnimating());
    EXPECT_EQ(mf::AudioEngine::getState(track), mf::AudioState::Playing);
}

}  // namespace
