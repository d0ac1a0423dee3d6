#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <tuple>

#include "engine/backend/sdl/SdlPng.h"
#include "engine/backend/sdl/SdlRenderView.h"
#include "engine/backend/sdl/SdlRuntime.h"
#include "engine/base/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/backend/OffscreenView.h"
#include "tests/engine/backend/PngTestUtil.h"

namespace mf {
namespace {

namespace fs = std::filesystem;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// Pumps the cache until its workers are done. The bound is wall time and generous, so a loaded
// machine only makes the wait longer; it is there so that a hang fails instead of stalling.
void pumpWhilePrefetching(TextureCache& cache) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (cache.prefetching() && std::chrono::steady_clock::now() < giveUp) {
        cache.pump();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// An offscreen 320x200 frame with the renderer SDL gives first (GL when it can). SDL's
// offscreen driver needs no display, so a view that cannot be opened is a fault: skipping would
// let the stored-image comparisons pass unseen.
class SdlRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        _view = test::openOffscreenView("render test", 320, 200);
        ASSERT_TRUE(_view) << "SDL video cannot start (SDL_VIDEODRIVER="
                           << (getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "unset")
                           << ")";
        _r = _view->sdlRenderer();
        AutoreleasePool::current().clear();
        _liveAtStart = Ref::liveObjects();
    }
    // The scenes and sprites a test made sit in the release pool until it is drained; drained
    // while the view is still there, their textures go with them.
    void TearDown() override {
        AutoreleasePool::current().clear();
        if (_view) {
            EXPECT_EQ(Ref::liveObjects(), _liveAtStart) << "objects made by the test are alive";
        }
        _view.reset();
    }

    testing::Image frame() {
        testing::Image img;
        EXPECT_TRUE(_r->readPixels(img.rgba, img.width, img.height));
        return img;
    }
    static void expectPixel(const testing::Image& img, int x, int y, Color4B c, int tolerance = 2) {
        const uint8_t* p = img.at(x, y);
        EXPECT_NEAR(p[0], c.r, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(p[1], c.g, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(p[2], c.b, tolerance) << "at " << x << "," << y;
    }
    RefPtr<Texture> solidTexture(int w, int h, Color4B c) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = c.r;
            px[i + 1] = c.g;
            px[i + 2] = c.b;
            px[i + 3] = c.a;
        }
        return _r->createTexture(w, h, px.data(), "solid");
    }
    void quad(Texture* t, const Rect& r, Color4B c, BlendMode b = BlendMode::Alpha) {
        _r->drawTexturedRect(
            Mat4::identity(), t, r,
            Rect(0, 0, t ? float(t->getPixelsWide()) : 0, t ? float(t->getPixelsHigh()) : 0), c,
            false, false, b);
    }

    // Compares a frame with tests/golden/<name>.png; MOONFOLD_UPDATE_GOLDEN=1 writes the frame
    // there instead. The GL and the software renderer differ along edges (filtering, coverage
    // rules) by about 1.3% of the pixels; a card turned the wrong way or not at all changes
    // more than 5%.
    void expectGolden(const testing::Image& actual, const std::string& name) {
        const std::string golden =
            std::string(MOONFOLD_SOURCE_DIR) + "/tests/golden/" + name + ".png";
        const char* update = std::getenv("MOONFOLD_UPDATE_GOLDEN");
        if (update != nullptr && std::string(update) == "1") {
            ASSERT_TRUE(savePng(golden, actual.rgba, actual.width, actual.height));
            GTEST_SKIP() << "wrote " << golden;
        }
        testing::Image expected;
        ASSERT_TRUE(testing::readPng(golden, expected))
            << golden << " is missing; make it with MOONFOLD_UPDATE_GOLDEN=1";
        const testing::ImageDiff d = testing::compareImages(actual, expected);
        if (d.meanChannelDiff > 2.5 || d.farPixelFraction > 0.025) {
            const std::string out = std::string(MOONFOLD_BINARY_DIR) + "/" + name + ".actual.png";
            savePng(out, actual.rgba, actual.width, actual.height);
            ADD_FAILURE() << "the frame differs from " << golden << " (mean channel difference "
                          << d.meanChannelDiff << ", far pixels " << d.farPixelFraction * 100
                          << "%); this run's frame is " << out << " (renderer " << _r->driverName()
                          << ")";
        }
    }

    std::unique_ptr<SdlRenderView> _view;
    SdlRenderer* _r = nullptr;
    long _liveAtStart = 0;
};

TEST_F(SdlRenderTest, ExactFitStretchesTheDesignAreaOverTheFrame) {
    // A design area of another shape: x and y are stretched independently, y runs upward.
    _view->setDesignResolutionSize(1136, 640, ResolutionPolicy::ExactFit);
    _r->beginFrame(kBlack);
    _r->drawRect(Mat4::identity(), Rect(0, 0, 568, 320), kRed);        // bottom-left quarter
    _r->drawRect(Mat4::identity(), Rect(852, 480, 284, 160), kGreen);  // top-right sixteenth
    _r->endFrame();
    const testing::Image img = frame();
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 200);
    expectPixel(img, 1, 198, kRed);
    expectPixel(img, 158, 101, kRed);
    expectPixel(img, 161, 150, kBlack);
    expectPixel(img, 80, 98, kBlack);
    expectPixel(img, 241, 1, kGreen);
    expectPixel(img, 318, 48, kGreen);
    expectPixel(img, 238, 25, kBlack);
    expectPixel(img, 280, 52, kBlack);
}

TEST_F(SdlRenderTest, DrawsWithTheSameTextureAndBlendAreBatched) {
    RefPtr<Texture> a = solidTexture(4, 4, kRed);
    RefPtr<Texture> b = solidTexture(4, 4, kGreen);
    struct Step {
        Texture* texture;
        BlendMode blend;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        unsigned drawCalls;
    };
    const Case cases[] = {
        {"one texture",
         {{a.get(), BlendMode::Alpha}, {a.get(), BlendMode::Alpha}, {a.get(), BlendMode::Alpha}},
         1},
        {"alternating",
         {{a.get(), BlendMode::Alpha}, {b.get(), BlendMode::Alpha}, {a.get(), BlendMode::Alpha}},
         3},
        {"blend change",
         {{a.get(), BlendMode::Alpha},
          {a.get(), BlendMode::Additive},
          {a.get(), BlendMode::Additive}},
         2},
        {"plain colour",
         {{nullptr, BlendMode::Alpha}, {nullptr, BlendMode::Alpha}, {a.get(), BlendMode::Alpha}},
         2},
    };
    for (const Case& c : cases) {
        _r->beginFrame(kBlack);
        float x = 0;
        for (const Step& s : c.steps) {
            quad(s.texture, Rect(x, 0, 10, 10), Color4B{}, s.blend);
            x += 20;
        }
        _r->endFrame();
        EXPECT_EQ(_r->stats().drawCalls, c.drawCalls) << c.name;
        EXPECT_EQ(_r->stats().triangles, 2 * c.steps.size()) << c.name;
    }
}

TEST_F(SdlRenderTest, BlendModesAndVertexColours) {
    RefPtr<Texture> white = solidTexture(4, 4, Color4B{255, 255, 255, 255});
    RefPtr<Texture> halfWhite = solidTexture(4, 4, Color4B{255, 255, 255, 128});
    _r->beginFrame(Color4B{0, 0, 0, 255});
    // Alpha: a half-transparent picture over black; a vertex alpha of a half over opaque.
    quad(halfWhite.get(), Rect(0, 0, 40, 40), Color4B{});
    quad(white.get(), Rect(50, 0, 40, 40), Color4B{255, 255, 255, 128});
    // The vertex colour tints the picture.
    quad(white.get(), Rect(100, 0, 40, 40), Color4B{255, 0, 0, 255});
    // Additive: red under green adds up to yellow.
    _r->drawRect(Mat4::identity(), Rect(150, 0, 40, 40), Color4B{200, 0, 0, 255});
    quad(white.get(), Rect(150, 0, 40, 40), Color4B{0, 200, 0, 255}, BlendMode::Additive);
    // Alpha over colour: half green over red.
    _r->drawRect(Mat4::identity(), Rect(200, 0, 40, 40), kRed);
    _r->drawRect(Mat4::identity(), Rect(200, 0, 40, 40), Color4B{0, 255, 0, 128});
    _r->endFrame();
    const testing::Image img = frame();
    expectPixel(img, 20, 180, Color4B{128, 128, 128, 255}, 3);
    expectPixel(img, 70, 180, Color4B{128, 128, 128, 255}, 3);
    expectPixel(img, 120, 180, kRed);
    expectPixel(img, 170, 180, Color4B{200, 200, 0, 255});
    expectPixel(img, 220, 180, Color4B{127, 128, 0, 255}, 3);
}

TEST_F(SdlRenderTest, BadInputDrawsNothingAndDoesNotCrash) {
    RefPtr<Texture> white = solidTexture(4, 4, Color4B{255, 255, 255, 255});
    EXPECT_FALSE(_r->createTexture(std::vector<uint8_t>{1, 2, 3, 4, 5}, "garbage.png"));
    EXPECT_FALSE(_r->createTexture(std::vector<uint8_t>{}, "empty.png"));
    EXPECT_FALSE(_r->createTexture(0, 10, nullptr, "none"));

    _r->beginFrame(kBlack);
    const Vertex v[3] = {{0, 0, kRed, 0, 0}, {100, 0, kRed, 1, 0}, {0, 100, kRed, 0, 1}};
    const uint16_t outOfRange[3] = {0, 1, 7};
    _r->drawTriangles(white.get(), v, 3, outOfRange, 3, BlendMode::Alpha);
    _r->drawTriangles(white.get(), nullptr, 3, outOfRange, 3, BlendMode::Alpha);
    _r->endFrame();
    EXPECT_EQ(_r->stats().triangles, 0u);
    expectPixel(frame(), 10, 190, kBlack);

    // Without an index list the vertices are a triangle list.
    _r->beginFrame(kBlack);
    _r->drawTriangles(nullptr, v, 3, nullptr, 0, BlendMode::Alpha);
    _r->endFrame();
    EXPECT_EQ(_r->stats().triangles, 1u);
    expectPixel(frame(), 10, 190, kRed);
}

TEST_F(SdlRenderTest, PngPicturesDecodeToTheirPixels) {
    // Two columns, red and half-transparent green, written to PNG and read back as a texture.
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 128, 255, 0, 0, 255, 0, 255, 0, 128};
    const std::string path =
        (fs::path(::testing::TempDir()) / ("two-columns-" + std::to_string(getpid()) + ".png"))
            .string();
    ASSERT_TRUE(savePng(path, px, 2, 2));
    std::string bytes;
    ASSERT_TRUE(FileUtils::readFile(path, bytes));
    RefPtr<Texture> t =
        _r->createTexture(std::vector<uint8_t>(bytes.begin(), bytes.end()), "two-columns.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getPixelsWide(), 2);
    EXPECT_EQ(t->getPixelsHigh(), 2);
    EXPECT_EQ(t->getPath(), "two-columns.png");
    _r->beginFrame(kBlack);
    quad(t.get(), Rect(0, 0, 200, 200), Color4B{});
    _r->endFrame();
    const testing::Image img = frame();
    expectPixel(img, 20, 100, kRed);
    expectPixel(img, 180, 100, Color4B{0, 128, 0, 255}, 3);
    fs::remove(path);
}

TEST_F(SdlRenderTest, TexturesMayOutliveTheirView) {
    RefPtr<Texture> t = solidTexture(4, 4, kRed);
    _view.reset();  // frees the SDL renderer and with it the SDL texture
    t.reset();      // must not free it again
    SUCCEED();
}

TEST_F(SdlRenderTest, ClipRectCutsDrawingThroughTheExactFitMapping) {
    // Design units at twice the pixels: the clip (100, 100, 200, 100) is pixels x 50 to 150
    // and rows 100 to 150 (y runs upward in design units, rows downward).
    _view->setDesignResolutionSize(640, 400, ResolutionPolicy::ExactFit);
    const Rect clip(100, 100, 200, 100);
    _r->beginFrame(kBlack);
    _r->drawRect(Mat4::identity(), Rect(0, 300, 640, 100), kGreen);  // before the clip: whole
    _r->setClipRect(&clip);
    ASSERT_NE(_r->getClipRect(), nullptr);
    EXPECT_EQ(*_r->getClipRect(), clip);
    _r->drawRect(Mat4::identity(), Rect(0, 0, 640, 300), kRed);
    _r->setClipRect(nullptr);
    EXPECT_EQ(_r->getClipRect(), nullptr);
    _r->endFrame();
    testing::Image img = frame();
    expectPixel(img, 5, 5, kGreen);
    expectPixel(img, 315, 45, kGreen);
    for (auto [x, y, inside] : {std::tuple{51, 125, true},
                                {149, 125, true},
                                {100, 101, true},
                                {100, 149, true},
                                {48, 125, false},
                                {152, 125, false},
                                {100, 98, false},
                                {100, 152, false}}) {
        expectPixel(img, x, y, inside ? kRed : kBlack);
    }

    // An empty clip lets nothing through; a new frame starts without any clip.
    const Rect empty(50, 50, 0, 0);
    _r->setClipRect(&empty);
    _r->beginFrame(kBlack);
    EXPECT_EQ(_r->getClipRect(), nullptr);
    _r->drawRect(Mat4::identity(), Rect(0, 0, 640, 400), kRed);
    _r->setClipRect(&empty);
    _r->drawRect(Mat4::identity(), Rect(0, 0, 640, 400), kGreen);
    _r->endFrame();
    img = frame();
    expectPixel(img, 10, 10, kRed);
    expectPixel(img, 160, 100, kRed);
}

// A sprite across the edge of a scroll view is cut at the edge; a scroll view inside another
// is cut by both windows; what is drawn after the view is not cut at all.
TEST_F(SdlRenderTest, ScrollViewCutsItsChildrenAtItsEdges) {
    RefPtr<Texture> red = solidTexture(4, 4, kRed);
    RefPtr<Texture> green = solidTexture(4, 4, kGreen);
    auto block = [](Texture* t, float x, float y, float w, float h) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(x, y);
        s->setScale(w / 4, h / 4);
        return s;
    };
    RefPtr<Scene> scene(Scene::create());
    ui::ScrollView* outer = ui::ScrollView::create();
    outer->setContentSize(Size(200, 100));
    outer->setPosition(40, 40);
    outer->setInnerContainerSize(Size(400, 100));
    scene->addChild(outer);
    outer->addChild(block(red.get(), 150, 20, 100, 30));  // across the right edge, x = 240
    // A view whose window reaches 40 units above the outer one, holding a tall block.
    ui::ScrollView* inner = ui::ScrollView::create();
    inner->setContentSize(Size(60, 100));
    inner->setPosition(10, 40);
    outer->addChild(inner);
    inner->addChild(block(green.get(), 10, -30, 30, 200));
    // Drawn after the views, across the same right edge: whole.
    scene->addChild(block(red.get(), 200, 160, 100, 20));

    _r->beginFrame(kBlack);
    DrawState root;
    root.renderer = _r;
    scene->visit(root);
    EXPECT_EQ(_r->getClipRect(), nullptr);  // every clip put back
    _r->endFrame();
    const testing::Image img = frame();
    auto at = [&](int x, int y, Color4B c) { expectPixel(img, x, 199 - y, c); };
    at(195, 75, kRed);  // the straddling block inside the window
    at(238, 75, kRed);
    at(242, 75, kBlack);  // and cut at its edge
    at(285, 75, kBlack);
    at(65, 130, kGreen);  // the inner view's block, inside both windows
    at(65, 82, kGreen);   // the inner window starts at y = 80
    at(65, 78, kBlack);
    at(65, 138, kGreen);  // the outer window ends at y = 140
    at(65, 142, kBlack);
    at(290, 170, kRed);  // the block after the views
}

// The stand-in for a picture that cannot be had is drawn as loud checks, not left out.
TEST_F(SdlRenderTest, AMissingPictureIsDrawnAsAVisiblePlaceholder) {
    TextureCache cache;
    cache.setRenderer(_r);
    Texture* t = cache.addImage("pictures/none.png");
    ASSERT_TRUE(t->isPlaceholder());
    const float w = float(t->getPixelsWide()), h = float(t->getPixelsHigh());
    _r->beginFrame(kBlack);
    quad(t, Rect(0, 0, 2 * w, 2 * h), Color4B{});  // each texel two pixels wide
    _r->endFrame();
    const testing::Image img = frame();
    const Color4B magenta{255, 0, 255, 255};
    const int top = 200 - int(2 * h);
    expectPixel(img, 4, top + 4, magenta);  // the top-left check
    expectPixel(img, 20, top + 4, kBlack);  // and the one beside it
    expectPixel(img, 20, top + 20, magenta);
}

// A picture like a card: light face, dark border, a red mark at the top left and a blue one at
// the bottom right, so that turns and flips show.
RefPtr<Texture> cardTexture(Renderer* r) {
    const int w = 86, h = 126;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            Color4B c{245, 242, 230, 255};
            if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4) {
                c = Color4B{40, 40, 60, 255};
            } else if (x >= 10 && x < 30 && y >= 10 && y < 30) {
                c = Color4B{210, 30, 40, 255};
            } else if (x >= w - 30 && x < w - 10 && y >= h - 30 && y < h - 10) {
                c = Color4B{30, 60, 200, 255};
            }
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return r->createTexture(w, h, px.data(), "card");
}

// A soft round dot, bright in the middle and transparent at the rim, as particles use.
RefPtr<Texture> dotTexture(Renderer* r) {
    const int n = 16;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float dx = (float(x) + 0.5f - n / 2.0f) / (n / 2.0f);
            const float dy = (float(y) + 0.5f - n / 2.0f) / (n / 2.0f);
            const float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            uint8_t* p = &px[(size_t(y) * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(a * 255));
        }
    }
    return r->createTexture(n, n, px.data(), "dot");
}

// The reference scene: a card halfway through its turn about the vertical axis, a card turned
// in the plane and scaled, a tinted half-transparent card, and a ring of additive particles.
TEST_F(SdlRenderTest, ReferenceSceneMatchesTheStoredImage) {
    RefPtr<Texture> card = cardTexture(_r);
    RefPtr<Texture> dot = dotTexture(_r);
    RefPtr<Scene> scene(Scene::create());
    scene->setContentSize(Size(320, 200));
    scene->addChild(LayerColor::create(Color4B{20, 90, 40, 255}, 320, 200));

    Sprite* turning = Sprite::createWithTexture(card.get());
    turning->setPosition(60, 100);
    turning->setRotation3D(Vec3(0, 60, 0));  // a turn about y narrows it to half its width
    scene->addChild(turning);

    Sprite* rotated = Sprite::createWithTexture(card.get());
    rotated->setPosition(160, 100);
    rotated->setRotation(30);
    rotated->setScale(0.9f);
    scene->addChild(rotated);

    Sprite* tinted = Sprite::createWithTexture(card.get());
    tinted->setPosition(260, 90);
    tinted->setColor(Color3B{255, 190, 120});
    tinted->setOpacity(170);
    tinted->setFlippedX(true);
    scene->addChild(tinted);

    for (int i = 0; i < 36; ++i) {
        const float a = float(i) * 10.0f * kDegToRad;
        const float radius = 50.0f + float(i % 3) * 6.0f;
        Sprite* p = Sprite::createWithTexture(dot.get());
        p->setPosition(160 + radius * std::cos(a), 100 + radius * std::sin(a) * 0.75f);
        p->setColor(Color3B{255, 150, 40});
        p->setOpacity(uint8_t(120 + (i % 4) * 40));
        p->setScale(0.75f + float(i % 5) * 0.15f);
        p->setBlendMode(BlendMode::Additive);
        scene->addChild(p, 10);
    }

    _r->beginFrame(kBlack);
    DrawState root;
    root.renderer = _r;
    scene->visit(root);
    _r->endFrame();
    expectGolden(frame(), "reference_scene");
}

// Text with an outline (the system's sans-serif font, so that the picture does not hang on the
// asset pack) and a particle system run for one second from a fixed seed.
TEST_F(SdlRenderTest, TextAndParticlesMatchTheStoredImage) {
    const std::string fontDir = "/usr/share/fonts/truetype/dejavu";
    if (!fs::exists(fontDir + "/DejaVuSans-Bold.ttf")) {
        GTEST_SKIP() << "no DejaVu font here";
    }
    struct SearchPathScope {
        std::vector<std::string> saved = FileUtils::getInstance()->getSearchPaths();
        ~SearchPathScope() { FileUtils::getInstance()->setSearchPaths(saved); }
    } restore;
    FileUtils::getInstance()->addSearchPath(fontDir, true);
    RefPtr<Texture> dot = dotTexture(_r);
    RefPtr<Scene> scene(Scene::create());
    scene->addChild(LayerColor::create(Color4B{30, 40, 90, 255}, 320, 200));

    Label* title = Label::createWithTTF("Moonfold 123", "DejaVuSans-Bold.ttf", 30);
    ASSERT_NE(title, nullptr);
    title->setTextColor(Color4B{255, 230, 120, 255});
    title->enableOutline(Color4B{120, 40, 0, 255}, 2);
    title->setPosition(160, 160);
    scene->addChild(title);

    Label* small = Label::createWithTTF("Lv. 42", "DejaVuSans-Bold.ttf", 16);
    small->setPosition(60, 30);
    small->setRotation(-15);
    scene->addChild(small);

    random::seed(42);
    ParticleSystemQuad* fire = ParticleSystemQuad::createWithTotalParticles(80);
    ASSERT_NE(fire, nullptr);
    fire->setTexture(dot.get());
    fire->setDuration(ParticleSystem::DURATION_INFINITY);
    fire->setEmissionRate(60);
    fire->setAngle(90);
    fire->setAngleVar(35);
    fire->setSpeed(50);
    fire->setSpeedVar(15);
    fire->setGravity(Vec2(0, -30));
    fire->setLife(1.2f);
    fire->setLifeVar(0.3f);
    fire->setStartSize(14);
    fire->setStartSizeVar(4);
    fire->setEndSize(4);
    fire->setStartColor(Color4F{1.0f, 0.6f, 0.2f, 1.0f});
    fire->setEndColor(Color4F{1.0f, 0.2f, 0.1f, 0.0f});
    fire->setBlendAdditive(true);
    fire->setPosition(220, 50);
    scene->addChild(fire);
    fire->resetSystem();
    for (int i = 0; i < 60; ++i) {
        fire->update(1.0f / 60);
    }
    ASSERT_GT(fire->getParticleCount(), 30);

    _r->beginFrame(kBlack);
    DrawState root;
    root.renderer = _r;
    scene->visit(root);
    _r->endFrame();
    expectGolden(frame(), "text_and_particles");
}

// Pictures decoded on a worker thread become the same textures the main thread would have
// made; a picture that cannot be had still ends as the placeholder; a picture dropped from the
// cache frees its texture.
TEST_F(SdlRenderTest, PrefetchedPicturesBecomeTexturesAndDroppedOnesAreFreed) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mf-prefetch-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> rgba = {255, 0,  0,  255, 0, 255, 0, 128, 0,   0,   255, 255,
                                       10,  20, 30, 40,  0, 0,   0, 0,   255, 255, 255, 255};
    ASSERT_TRUE(savePng((dir / "p.png").string(), rgba, 3, 2));
    const std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(dir.string(), true);
    {
        const std::string bytes = FileUtils::getInstance()->getStringFromFile("p.png");
        int w = 0, h = 0;
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(_r->decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), w, h, decoded));
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(decoded, rgba);
        EXPECT_FALSE(_r->decode({'n', 'o'}, w, h, decoded));
    }
    TextureCache cache;
    cache.setRenderer(_r);
    const std::vector<std::string> names = {"p.png", "none.png"};
    cache.prefetch(names);
    pumpWhilePrefetching(cache);
    ASSERT_TRUE(cache.hasAll(names));
    Texture* t = cache.getTextureForKey("p.png");
    EXPECT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->getContentSize(), Size(3, 2));
    EXPECT_TRUE(cache.getTextureForKey("none.png")->isPlaceholder());
    const size_t live = SdlTexture::liveCount();
    cache.removeTexture("p.png");
    EXPECT_EQ(SdlTexture::liveCount(), live - 1);
    EXPECT_FALSE(cache.hasAll(names));
    // Dropped while still being decoded: never made.
    cache.prefetch({"p.png"});
    cache.removeTexture("p.png");
    pumpWhilePrefetching(cache);
    EXPECT_FALSE(cache.prefetching());
    EXPECT_EQ(cache.getTextureForKey("p.png"), nullptr);
    cache.removeAllTextures();
    FileUtils::getInstance()->setSearchPaths(paths);
    std::filesystem::remove_all(dir);
}

// A strip of large pictures is decoded only a little ahead of its uploads; whatever the main
// thread does meanwhile (waits for the last one, drops them, drops everything) nothing hangs
// and every picture kept comes out whole.
TEST_F(SdlRenderTest, LargePrefetchesAreDecodedALittleAheadAndNeverHang) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mf-strip-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Six pictures of 1 MiB each, each of one colour.
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        std::vector<uint8_t> rgba(512 * 512 * 4, 255);
        for (size_t k = 0; k < rgba.size(); k += 4) {
            rgba[k] = uint8_t(40 * i);
        }
        names.push_back("strip" + std::to_string(i) + ".png");
        ASSERT_TRUE(savePng((dir / names.back()).string(), rgba, 512, 512));
    }
    const std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(dir.string(), true);
    enum class Then { Pump, AskForTheLast, DropThem, DropEverything };
    for (Then then : {Then::Pump, Then::AskForTheLast, Then::DropThem, Then::DropEverything}) {
        SCOPED_TRACE(int(then));
        TextureCache cache;
        cache.setRenderer(_r);
        cache.setDeferring(true);
        cache.prefetch(names);
        if (then == Then::AskForTheLast) {
            EXPECT_FALSE(cache.addImage(names.back())->isPlaceholder());
        } else if (then == Then::DropThem) {
            for (const std::string& name : names) {
                cache.removeTexture(name);
            }
        } else if (then == Then::DropEverything) {
            cache.removeAllTextures();
        }
        pumpWhilePrefetching(cache);
        EXPECT_FALSE(cache.prefetching());
        const bool kept = then == Then::Pump || then == Then::AskForTheLast;
        EXPECT_EQ(cache.hasAll(names), kept);
        if (kept) {
            EXPECT_EQ(cache.mainThreadDecodes(), 0u);
        }
    }
    FileUtils::getInstance()->setSearchPaths(paths);
    std::filesystem::remove_all(dir);
}

// The first screen's pictures are decoded before there is a renderer. Asked for before the pump
// made their textures, they are waited for and made from the worker's pixels, not read again.
TEST_F(SdlRenderTest, APictureDecodedBeforeTheRendererIsWaitedForWhenAskedFor) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mf-early-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    ASSERT_TRUE(savePng((dir / "first.png").string(), rgba, 2, 1));
    const std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(dir.string(), true);
    TextureCache cache;
    cache.setDecoder(decodePng);
    cache.prefetch({"first.png", "none.png"});
    std::filesystem::remove(dir / "first.png");  // read already
    cache.setRenderer(_r);
    const size_t live = SdlTexture::liveCount();
    Texture* t = cache.addImage("first.png");
    EXPECT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->getContentSize(), Size(2, 1));
    EXPECT_TRUE(cache.addImage("none.png")->isPlaceholder());
    pumpWhilePrefetching(cache);
    EXPECT_FALSE(cache.prefetching());
    EXPECT_EQ(cache.getTextureForKey("first.png"), t);
    EXPECT_EQ(SdlTexture::liveCount(), live + 2);  // the picture and the placeholder, once
    cache.removeAllTextures();
    FileUtils::getInstance()->setSearchPaths(paths);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mf
