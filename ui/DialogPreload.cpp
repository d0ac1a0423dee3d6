#include "ui/DialogPreload.h"

#include <string>

#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/Label.h"
#include "engine/render/TextureCache.h"

namespace {

// The layouts of the dialogs; building one loads every picture it names.
const char* const kDialogLayouts[] = {
    "common/setting.csb", "game/game_result.csb", "map/prepare.csb",
    "map/unlock.csb",     "map/rate.csb",         "login/exit.csb",
};

// Pictures the game draws without a layout (the settings button, the toasts, the clip), and
// those of the five-more-cards dialog, whose layout also shows a card back from the card sheet
// that only the play screen loads.
const char* const kPictures[] = {
    "common/btn_setting.png",    "common/btn_setting_p.png", "shop/refresh.png",
    "shop/remove.png",           "effect/gold.png",          "game/more_cards.png",
    "game/more_card_bk.png",     "common/btn_ad.png",        "common/btn_ad_p.png",
    "common/btn_close.png",      "common/btn_close_p.png",   "common/btn_continue.png",
    "common/btn_continue_p.png", "common/coin.png",
};

}  // namespace

void preloadDialogPictures() {
    mf::TextureCache* cache = mf::Director::getInstance()->getTextureCache();
    if (cache == nullptr) {
        return;
    }
    // Kept for the run: a dialog may open on any screen, and must find them ready.
    cache->setKeepingLoads(true);
    for (const char* file : kDialogLayouts) {
        // Held only for the load: the tree goes, its pictures and fonts stay in the caches.
        mf::RefPtr<mf::Node> tree(mf::LayoutLoader::createNode(file));
        mf::Label::rasterizeAll(tree.get());
    }
    for (const char* name : kPictures) {
        cache->addImage(name);
    }
    for (int f = 1; f <= 8; ++f) {
        cache->addImage("effect/bat/bat" + std::to_string(f) + ".png");
    }
    cache->setKeepingLoads(false);
}
