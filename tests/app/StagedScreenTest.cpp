// The screens built over frames (the map, a play screen, the welcome screen) look the same as
// when built in one go: each is shown on SDL's software renderer both ways, from the same seed
// and clock, and the frames drawn once it has shown are compared pixel for pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "daily/DailyDate.h"
#include "engine/backend/sdl/SdlInstall.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "model/GameCfg.h"
#include "progress/UserData.h"
#include "tests/engine/backend/OffscreenView.h"
#include "ui/MusicManager.h"
#include "ui/SceneFlow.h"

namespace {

namespace fs = std::filesystem;

class StagedScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::unique_ptr<mf::SdlRenderView> view =
            mf::test::openOffscreenView("staged", 1136, 640, "software");
        ASSERT_TRUE(view) << "SDL video cannot start";
        mf::installSdlTextRasterizer();
        renderer = view->sdlRenderer();
        mf::Director::getInstance()->setRenderView(view.release());
        dir = fs::temp_directory_path() / ("moonfold_staged_" + std::to_string(long(::getpid())));
        fs::remove_all(dir);
        fs::create_directories(dir);
        mf::FileUtils::getInstance()->setSearchPaths({MOONFOLD_TEST_ASSETS});
        mf::FileUtils::getInstance()->setWritablePath(dir.string());
        GameCfg::getInstance()->initSwordPos();
        mf::clock::pin(1700000000);
        mf::Singleton<UserData>::getInstance();
        mf::Singleton<MusicManager>::getInstance();
        installSceneFlow();
    }
    void TearDown() override {
        mf::Director::getInstance()->reset();
        mf::Director::getInstance()->setDecodingAhead(true);
        mf::Director::getInstance()->getTextureCache()->removeAllTextures();
        mf::clock::pin(std::nullopt);
        fs::remove_all(dir);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            mf::Director::getInstance()->mainLoop(1.0f / 60.0f);
        }
    }
    // The frame drawn a second after `make`'s screen took over from a bare one, the screen
    // built in steps over frames (`staged`) or in one go.
    std::vector<uint8_t> shown(const std::function<mf::Scene*()>& make, bool staged) {
        mf::Director* d = mf::Director::getInstance();
        d->reset();
        d->getTextureCache()->removeAllTextures();
        mf::random::seed(7);
        d->setDecodingAhead(staged);
        d->runWithScene(mf::Scene::create());
        frames(2);
        mf::RefPtr<mf::Scene> next(make());
        d->replaceScene(next.get());
        EXPECT_EQ(next->isBuilt(), !staged);
        // Its pictures are decoded on workers meanwhile: the frames wait a little for them.
        for (int i = 0; i < 100000 && d->getRunningScene() != next.get(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(d->getRunningScene(), next.get());
        frames(60);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->readPixels(px, w, h));
        return px;
    }

    mf::SdlRenderer* renderer = nullptr;
    fs::path dir;
};

TEST_F(StagedScreenTest, AScreenBuiltInStepsLooksAsOneBuiltInOneGo) {
    const struct {
        const char* name;
        std::function<mf::Scene*()> make;
    } screens[] = {
        {"map", [] { return SceneFlow::map(); }},
        // The daily deal's play screen: a level's deal draws on the card pool, which the run
        // before has moved on.
        {"play screen",
         [] {
             return SceneFlow::dailyDeal(daily::Date{2026, 12, 25});
         }},
        {"welcome", [] { return SceneFlow::welcome(); }},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        const std::vector<uint8_t> inOneGo = shown(screen.make, false);
        const std::vector<uint8_t> inSteps = shown(screen.make, true);
        ASSERT_EQ(inSteps.size(), inOneGo.size());
        size_t differing = 0;
        for (size_t i = 0; i < inSteps.size(); ++i) {
            differing += inSteps[i] != inOneGo[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace
