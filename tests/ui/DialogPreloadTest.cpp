/*
 * Runs the dialog preload and then asks the texture cache for eight pictures by name, so a source
 * the preload forgot shows up as a null texture and a picture that failed to load as a
 * placeholder.
 */
#include "ui/DialogPreload.h"

#include "engine/render/Texture.h"
#include "tests/ui/UiFixture.h"

namespace {

class DialogPreloadTest : public mf::test::UiFixture {};

TEST_F(DialogPreloadTest, EveryDialogPictureIsInTheCacheAndNoneIsMissing) {
    preloadDialogPictures();
    // Checked before the lookups below, so those cannot have caused a line.
    EXPECT_TRUE(linesStartingWith("TextureCache:").empty());
    EXPECT_TRUE(linesStartingWith("LayoutLoader").empty());
    mf::TextureCache* cache = mf::Director::getInstance()->getTextureCache();
    // One picture from each source: layouts, the settings button, toasts, the clip and the
    // five-more-cards dialog.
    for (const char* name : {"common/setting_bk.png", "common/check_music_off.png",
                             "login/exit_bk.png", "map/lock_big.png", "common/btn_setting_p.png",
                             "shop/remove.png", "effect/bat/bat8.png", "game/more_card_bk.png"}) {
        mf::Texture* t = cache->getTextureForKey(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_FALSE(t->isPlaceholder()) << name;
    }
}

}  // namespace
