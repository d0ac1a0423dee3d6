#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/director/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ImageView.h"
#include "tests/support/AssetFixture.h"

namespace mf {
namespace {

class TextureCacheTest : public test::AssetFixture {
protected:
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeAll();
        AssetFixture::TearDown();
    }
    static TextureCache* cache() { return Director::getInstance()->getTextureCache(); }
};

// Every way of asking for a picture that cannot be had gives the placeholder, and the name is
// logged once however often it is asked for.
TEST_F(TextureCacheTest, APictureThatCannotBeHadIsLoggedOnceAndShowsThePlaceholder) {
    write("broken.png", "this is no picture");
    write("short.png", std::string("\x89PNG\r\n\x1a\n", 8));  // the signature and nothing else
    picture("good.png", 40, 20);
    for (const char* name : {"pictures/none.png", "broken.png", "short.png"}) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 2; ++i) {
            Texture* t = cache()->addImage(name);
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(t->isPlaceholder());
            Sprite* s = Sprite::create(name);
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->getTexture()->isPlaceholder());
            EXPECT_EQ(s->getContentSize(), t->getContentSize());  // drawn at its own size
            ASSERT_NE(Sprite::create(name, Rect(0, 0, 10, 12)), nullptr);
            auto* image = ui::ImageView::create(name);
            ASSERT_NE(image, nullptr);
            EXPECT_GT(image->getContentSize().width, 0);
        }
        EXPECT_FALSE(cache()->hasPicture(name));
        EXPECT_EQ(logsMentioning(name), 1);
    }
    EXPECT_GT(cache()->placeholder()->getPixelsWide(), 0);

    Texture* good = cache()->addImage("good.png");
    EXPECT_FALSE(good->isPlaceholder());
    EXPECT_EQ(good->getContentSize(), Size(40, 20));
    EXPECT_TRUE(cache()->hasPicture("good.png"));
    EXPECT_EQ(logsMentioning("good.png"), 0);
}

// Once a screen is left, the pictures only it showed go at the end of the frame; those the next
// screen shows, those kept for dialogs and the placeholders of missing ones stay.
TEST_F(TextureCacheTest, PicturesNoScreenHoldsGoWhenAScreenIsLeft) {
    for (const char* name : {"left.png", "next.png", "dialog.png", "warm.png"}) {
        picture(name, 8, 8);
    }
    cache()->setKeepingLoads(true);
    cache()->addImage("dialog.png");
    cache()->setKeepingLoads(false);
    EXPECT_TRUE(cache()->isKept("dialog.png"));
    Scene* left = Scene::create();
    left->setName("left");
    left->addChild(Sprite::create("left.png"));
    Director::getInstance()->replaceScene(left);
    cache()->addImage("missing.png");
    frames(2);
    // Only the cache holds it, but no screen was left yet.
    cache()->addImage("warm.png");
    frames(1);
    EXPECT_TRUE(cache()->hasPicture("warm.png"));

    Scene* next = Scene::create();
    next->addChild(Sprite::create("next.png"));
    Director::getInstance()->replaceScene(next);
    frames(1);
    for (const auto& [name, stays] : {std::pair{"left.png", false},
                                      {"warm.png", false},
                                      {"next.png", true},
                                      {"dialog.png", true}}) {
        EXPECT_EQ(cache()->getTextureForKey(name) != nullptr, stays) << name;
    }
    EXPECT_TRUE(cache()->getTextureForKey("missing.png")->isPlaceholder());
    cache()->addImage("missing.png");
    EXPECT_EQ(logsMentioning("missing.png"), 1);
    // Ahead of a return to the screen left, what it freed is decoded again; nothing for a
    // screen never left.
    cache()->prefetchScreen("never shown");
    EXPECT_FALSE(cache()->prefetching());
    cache()->prefetchScreen("left");
    cache()->prefetchScreen("left");  // once is enough
    // Bounded by wall time, generously: a loaded machine only makes the wait longer.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (cache()->prefetching() && std::chrono::steady_clock::now() < giveUp) {
        cache()->pump(10);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(cache()->hasPicture("left.png"));
    EXPECT_TRUE(cache()->hasPicture("warm.png"));
    EXPECT_EQ(cache()->size(), 5u);
}

TEST_F(TextureCacheTest, AMissingSheetOrFrameIsLoggedOnceAndShowsThePlaceholder) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    write("broken.plist", "{ not json");
    for (const char* sheet : {"sheets/none.plist", "broken.plist"}) {
        EXPECT_FALSE(frames->addSpriteFramesWithFile(sheet));
        EXPECT_FALSE(frames->addSpriteFramesWithFile(sheet));
        EXPECT_EQ(logsMentioning(sheet), 1) << sheet;
    }
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName("card_99.png");
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->getTexture()->isPlaceholder());
        s->setSpriteFrame("card_99.png");  // keeps what it shows
        EXPECT_TRUE(s->getTexture()->isPlaceholder());
    }
    EXPECT_EQ(logsMentioning("card_99.png"), 1);
}

}  // namespace
}  // namespace mf
