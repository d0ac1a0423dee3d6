// A scene at rest is shown again without being drawn from its nodes; the frame after any change
// is the frame the scene draws.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/backend/headless/NullRenderer.h"
#include "engine/backend/sdl/SdlRenderView.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/director/Director.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "tests/engine/backend/OffscreenView.h"
#include "tests/support/EngineFixture.h"

namespace mf {
namespace {

constexpr int kSide = 96;

class SceneRestTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::unique_ptr<SdlRenderView> view =
            test::openOffscreenView("scene rest", kSide, kSide, "software");
        if (!view) {
            GTEST_SKIP() << "SDL video cannot start here";
        }
        renderer = view->sdlRenderer();
        Director::getInstance()->setRenderView(view.release());
        red = picture(255, 0, 0);
        green = picture(0, 255, 0);
        back = LayerColor::create(Color4B{0, 0, 80, 255}, kSide, kSide);
        scene()->addChild(back);
        sprite = Sprite::createWithTexture(red.get());
        sprite->setPosition(30, 30);
        scene()->addChild(sprite, 1);
        other = Sprite::createWithTexture(green.get());
        other->setPosition(36, 36);
        scene()->addChild(other.get(), 2);
    }

    void TearDown() override {
        red.reset();
        green.reset();
        other.reset();
        // The window's renderer goes, with the pictures it made for its frames.
        Director::getInstance()->setRenderView(new NullRenderView("t", Size(kSide, kSide)));
        EngineFixture::TearDown();
    }

    RefPtr<Texture> picture(uint8_t r, uint8_t g, uint8_t b) const {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 16 * 16; ++i) {
            rgba.insert(rgba.end(), {r, g, b, 255});
        }
        return renderer->createTexture(16, 16, rgba.data(), "square");
    }

    // Runs frames and shows each, as the desktop loop does.
    void shownFrames(int count) {
        for (int i = 0; i < count; ++i) {
            frames(1);
            renderer->present();
        }
    }

    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->readPixels(rgba, w, h));
        return rgba;
    }

    SdlRenderer* renderer = nullptr;
    RefPtr<Texture> red, green;
    LayerColor* back = nullptr;
    Sprite* sprite = nullptr;
    RefPtr<Sprite> other;  // kept while it is out of the scene
};

TEST_F(SceneRestTest, AChangeAfterRestIsShownAsTheSceneDrawsIt) {
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"moved", [this] { sprite->setPosition(40, 50); }},
        {"scaled", [this] { sprite->setScale(2); }},
        {"turned", [this] { sprite->setRotation(30); }},
        {"faded", [this] { sprite->setOpacity(90); }},
        {"tinted",
         [this] {
             sprite->setColor(Color3B{40, 40, 40});
         }},
        {"hidden", [this] { other->setVisible(false); }},
        {"reordered", [this] { other->setLocalZOrder(0); }},
        {"another picture", [this] { sprite->setTexture(green.get()); }},
        {"part of its picture", [this] { sprite->setTextureRect(Rect(0, 0, 8, 16)); }},
        {"anchored elsewhere", [this] { sprite->setAnchorPoint(Vec2(0, 0)); }},
        {"the layer's colour",
         [this] {
             back->setColor(Color3B{90, 0, 0});
         }},
        {"a child added",
         [this] {
             Sprite* s = Sprite::createWithTexture(red.get());
             s->setPosition(75, 20);
             scene()->addChild(s, 3);
         }},
        {"a child removed", [this] { other->removeFromParent(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->setPosition(30, 30);
        shownFrames(5);
        // A read-back draws the frame on show again; the frame after it is drawn once more.
        const std::vector<uint8_t> before = pixels();
        shownFrames(1);
        const unsigned rested = Director::getInstance()->getRestFrames();
        shownFrames(3);
        EXPECT_EQ(Director::getInstance()->getRestFrames(), rested + 3) << "not at rest";

        c.change();
        shownFrames(1);
        const std::vector<uint8_t> after = pixels();
        EXPECT_TRUE(after != before) << "the change is not on the screen";
        // The same frame drawn whole from the scene.
        renderer->forceRedraw();
        shownFrames(1);
        EXPECT_TRUE(pixels() == after) << "the frame shown is not the scene's";
        // Put back for the next case.
        sprite->setScale(1);
        sprite->setRotation(0);
        sprite->setOpacity(255);
        sprite->setColor(Color3B::WHITE);
        sprite->setTexture(red.get());
        sprite->setTextureRect(Rect(0, 0, 16, 16));
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        back->setColor(Color3B{0, 0, 80});
        if (other->getParent() == nullptr) {
            scene()->addChild(other.get(), 2);
        }
        other->setVisible(true);
        other->setLocalZOrder(2);
    }
}

TEST_F(SceneRestTest, WritingTheValuesANodeHasLetsItRest) {
    shownFrames(5);
    const unsigned rested = Director::getInstance()->getRestFrames();
    for (int i = 0; i < 10; ++i) {
        // What a stepped fade or a finished move writes every frame.
        sprite->setPosition(sprite->getPosition());
        sprite->setOpacity(sprite->getOpacity());
        sprite->setScale(sprite->getScale());
        other->setVisible(true);
        shownFrames(1);
    }
    EXPECT_EQ(Director::getInstance()->getRestFrames(), rested + 10);
}

}  // namespace
}  // namespace mf
