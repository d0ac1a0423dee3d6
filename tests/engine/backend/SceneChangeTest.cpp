#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlRenderView.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "tests/engine/backend/OffscreenView.h"
#include "tests/support/AssetFixture.h"
#include "tests/support/Png.h"

namespace mf {
namespace {

// A picture whose every pixel tells where it is, over more rows than one frame uploads.
constexpr int kWide = 400;
constexpr int kHigh = 900;

uint8_t channel(int x, int y, int c) {
    return uint8_t(c == 0 ? x : c == 1 ? y : c == 2 ? x + y : 255);
}

// The director on an offscreen window of the picture's size, with the software renderer (as
// on a machine without a GPU) or GL.
class SceneChangeTest : public test::AssetFixture,
                        public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        std::unique_ptr<SdlRenderView> view =
            test::openOffscreenView("scene change", kWide, kHigh, GetParam());
        ASSERT_TRUE(view) << "SDL video cannot start";
        renderer = view->sdlRenderer();
        Director::getInstance()->setRenderView(view.release());
        // A headless run earlier in the process turns decoding ahead off; these tests need it.
        Director::getInstance()->setDecodingAhead(true);
        std::vector<uint8_t> rgba(size_t(kWide) * kHigh * 4);
        for (int y = 0; y < kHigh; ++y) {
            for (int x = 0; x < kWide; ++x) {
                for (int c = 0; c < 4; ++c) {
                    rgba[(size_t(y) * kWide + size_t(x)) * 4 + size_t(c)] = channel(x, y, c);
                }
            }
        }
        ASSERT_TRUE(test::writePng((dir / "bands.png").string(), rgba, kWide, kHigh));
        frames(1);  // from the first frame on, pictures are decoded in the background
        ASSERT_TRUE(cache()->isDeferring());
    }
    static TextureCache* cache() { return Director::getInstance()->getTextureCache(); }
    static Scene* sceneShowing(const std::string& picture) {
        Scene* s = Scene::create();
        Sprite* sprite = Sprite::create(picture);
        sprite->setAnchorPoint(Vec2(0, 0));
        s->addChild(sprite);
        return s;
    }
    // Runs frames until `next` shows (the director holds it back for half a second at most).
    void framesUntilShown(Scene* next) {
        Director* d = Director::getInstance();
        for (int i = 0; i < 1000000 && d->getRunningScene() != next; ++i) {
            frames(1);
        }
        ASSERT_EQ(d->getRunningScene(), next);
    }
    // The last frame shows the picture whole, row for row.
    void expectPictureShown() {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readPixels(px, w, h));
        ASSERT_EQ(w, kWide);
        ASSERT_EQ(h, kHigh);
        for (int y : {0, 1, 300, 654, 655, 656, 898, 899}) {
            for (int x : {0, 17, 399}) {
                const uint8_t* p = &px[(size_t(y) * kWide + size_t(x)) * 4];
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(p[c], channel(x, y, c), 2) << x << "," << y << " channel " << c;
                }
            }
        }
    }

    SdlRenderer* renderer = nullptr;
};

// A screen asked for, whether its picture was never seen or is being decoded ahead already,
// waits behind the screen on show until its picture is decoded in the background and uploaded
// over several frames, then shows it whole; nothing is decoded on the main thread.
TEST_P(SceneChangeTest, TheNextScreenShowsOnceItsPicturesAreWholeAndNothingIsDecodedHere) {
    for (const bool prefetched : {false, true}) {
        SCOPED_TRACE(prefetched ? "prefetched" : "never seen");
        cache()->removeUnusedTextures();
        ASSERT_FALSE(cache()->hasPicture("bands.png"));
        if (prefetched) {
            cache()->prefetch({"bands.png"});
        }
        Director* d = Director::getInstance();
        const size_t decodes = cache()->mainThreadDecodes();
        const unsigned heldBefore = d->getHeldFrames();
        Scene* next = sceneShowing("bands.png");
        d->replaceScene(next);
        framesUntilShown(next);
        EXPECT_TRUE(cache()->hasAll({"bands.png"}));
        // 1.4 MB of pixels take two frames' uploads at least.
        EXPECT_GE(d->getHeldFrames() - heldBefore, 2u);
        EXPECT_EQ(cache()->mainThreadDecodes(), decodes);
        expectPictureShown();
        // Back to a bare screen, which frees the picture again.
        d->replaceScene(Scene::create());
        frames(2);
    }
}

// A picture asked for with no change of screen (a dialog opening) is drawn whole in the very
// next frame, decoded on a worker while the main thread waits.
TEST_P(SceneChangeTest, APictureAskedForOnTheSameScreenIsWholeInTheNextFrame) {
    const size_t decodes = cache()->mainThreadDecodes();
    Sprite* sprite = Sprite::create("bands.png");
    sprite->setAnchorPoint(Vec2(0, 0));
    Director::getInstance()->getRunningScene()->addChild(sprite);
    frames(1);
    expectPictureShown();
    EXPECT_EQ(cache()->mainThreadDecodes(), decodes);
}

// Pictures that cannot be had never hold the next screen for good: it shows, the fault is
// logged, and the next to ask gets the placeholder.
TEST_P(SceneChangeTest, ABrokenPictureIsLoggedAndTheNextScreenStillShows) {
    const std::string header = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    const auto be32 = [](unsigned v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"none.png", ""},
        {"body.png", std::string(header.data(), 16) + be32(64) + be32(64) + "garbage"},
        {"huge.png", std::string(header.data(), 16) + be32(100000) + be32(100000) + "x"},
        {"text.png", "no picture at all"},
    };
    Director* d = Director::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) {
            write(c.name, c.bytes);
        }
        logs.clear();
        Scene* next = sceneShowing(c.name);
        d->replaceScene(next);
        framesUntilShown(next);
        frames(1);
        const int logged = logsMentioning(c.name);
        EXPECT_GE(logged, 1);
        EXPECT_TRUE(cache()->addImage(c.name)->isPlaceholder());
        EXPECT_EQ(logsMentioning(c.name), logged);
    }
}

// A scene built in steps: where frames may be held, the steps run over frames in the order they
// were queued (a step's own after those before it) while the screen on show stays, and the new
// scene takes over whole; where nothing may be held back, it is whole when asked for; one
// dropped before it is whole never runs the rest.
TEST_P(SceneChangeTest, AScreenBuiltInStepsShowsWholeAfterItsStepsInOrder) {
    Director* d = Director::getInstance();
    // Each step takes longer than a frame's share, so that each takes a frame of its own.
    const auto slowStep = [](std::vector<int>& ran, int n) {
        return [&ran, n] {
            ran.push_back(n);
            const double until = clock::monotonic() + 2 * Director::kBuildSecondsPerFrame;
            while (clock::monotonic() < until) {
            }
        };
    };
    for (const bool holding : {true, false}) {
        SCOPED_TRACE(holding ? "held" : "not held");
        d->setDecodingAhead(holding);
        std::vector<int> ran;
        Scene* shown = d->getRunningScene();
        RefPtr<Scene> next(Scene::create());
        next->addBuildStep(slowStep(ran, 1));
        next->addBuildStep([&, next = next.get()] {
            ran.push_back(2);
            next->addBuildStep(slowStep(ran, 4));
        });
        next->addBuildStep(slowStep(ran, 3));
        d->replaceScene(next.get());
        if (holding) {
            EXPECT_TRUE(ran.empty());
            frames(1);
            EXPECT_EQ(ran, (std::vector<int>{1}));
            EXPECT_EQ(d->getRunningScene(), shown);
        }
        framesUntilShown(next.get());
        EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_TRUE(next->isBuilt());
        frames(1);
    }
    d->setDecodingAhead(true);
    frames(1);
    std::vector<int> ran;
    RefPtr<Scene> dropped(Scene::create());
    dropped->addBuildStep(slowStep(ran, 1));
    dropped->addBuildStep(slowStep(ran, 2));
    d->replaceScene(dropped.get());
    frames(1);
    Scene* instead = Scene::create();
    d->replaceScene(instead);
    framesUntilShown(instead);
    EXPECT_EQ(ran, (std::vector<int>{1}));
}

// A long step runs first in a frame and alone: the quick step before it has its frame, the long
// one the next, the quick ones after it the one after; where nothing may be held back, they all
// run when the scene is asked for.
TEST_P(SceneChangeTest, ALongBuildStepTakesAFrameOfItsOwn) {
    Director* d = Director::getInstance();
    for (const bool holding : {true, false}) {
        SCOPED_TRACE(holding ? "held" : "not held");
        d->setDecodingAhead(holding);
        frames(1);
        std::vector<int> ran;
        RefPtr<Scene> next(Scene::create());
        next->addBuildStep([&ran] { ran.push_back(1); });
        next->addLongBuildStep([&ran] { ran.push_back(2); });
        next->addBuildStep([&ran] { ran.push_back(3); });
        next->addBuildStep([&ran] { ran.push_back(4); });
        d->replaceScene(next.get());
        if (holding) {
            const std::vector<std::vector<int>> byFrame = {{1}, {1, 2}, {1, 2, 3, 4}};
            for (const std::vector<int>& expected : byFrame) {
                frames(1);
                EXPECT_EQ(ran, expected);
            }
        }
        framesUntilShown(next.get());
        EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    }
    d->setDecodingAhead(true);
}

INSTANTIATE_TEST_SUITE_P(Renderers, SceneChangeTest, ::testing::Values("software", "opengl"));

}  // namespace
}  // namespace mf
