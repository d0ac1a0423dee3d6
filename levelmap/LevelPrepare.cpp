/*
 * Runs two dialogs whose layouts supply the widgets, found by name: one shows a level's stored
 * score and stars and starts it, the other spends gold to unlock a level. Texts and stars that a
 * layout lacks are skipped. Both close by removing the layer they sit in. An unlock is written to
 * the store first and shown on the map button after, and setTarget has to name the level before
 * the player can pay.
 */
#include "levelmap/LevelPrepare.h"

#include <functional>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "levelmap/MapBtnUnit.h"
#include "model/GameCfg.h"
#include "progress/UserData.h"
#include "ui/DialogParts.h"
#include "ui/MusicManager.h"
#include "ui/SceneFlow.h"
#include "ui/Services.h"

namespace {

// Does nothing when the child is absent or is not a text.
void outline(mf::Node* root, const char* name, const mf::Color4B& color, int width) {
    if (auto* t = dynamic_cast<mf::ui::Text*>(root->getChildByName(name))) {
        t->enableOutline(color, width);
    }
}

// Closing a dialog removes its modal layer, and with it the dialog.
void closeDialog(mf::Node* dialog) {
    // Removing the layer drops its hold on the dialog; this reference keeps the dialog alive until
    // the function returns.
    mf::RefPtr<mf::Node> keep(dialog);
    if (mf::Node* layer = dialog->getParent()) {
        layer->removeFromParentAndCleanup(true);
    }
}

}  // namespace

LevelPrepare* LevelPrepare::create(int level) {
    return mf::createRef<LevelPrepare>(level);
}

bool LevelPrepare::init(int levelIndex) {
    if (!mf::Node::init()) {
        return false;
    }
    level = levelIndex;
    // A tap on play is likely: the play screen's pictures are decoded meanwhile.
    SceneFlow::prepareLevel();
    root = mf::LayoutLoader::createNode("map/prepare.csb");
    addChild(root);
    if (mf::Node* bk = root->getChildByName("bk")) {
        // The node takes the background's size, so the centre anchor below is the middle of the
        // picture.
        setContentSize(bk->getContentSize());
    }
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));

    onTap(root, "btn_cancel", [this] { closeDialog(this); });
    onTap(root, "btn_continue", [this] {
        // Reads the member at the tap, so a later setLevel also changes which level starts.
        if (mf::Scene* game = SceneFlow::level(level)) {
            mf::Director::getInstance()->replaceScene(game);
        }
    });
    outline(root, "txt_title", mf::Color4B{77, 77, 77, 255}, 2);
    outline(root, "txt_score", mf::Color4B{77, 77, 77, 255}, 3);
    setLevel(levelIndex);
    return true;
}

void LevelPrepare::setLevel(int levelIndex) {
    level = levelIndex;
    if (auto* title = dynamic_cast<mf::ui::Text*>(root->getChildByName("txt_title"))) {
        // Indices count from 0 and titles from 1: index 0 reads "Lv.1" with the default prefix.
        title->setString(GameCfg::getInstance()->getText("level_prefix", "Lv.") +
                         std::to_string(levelIndex + 1));
    }
    const LevelProgress data = store()->GetLevelData(levelIndex);
    mf::log("lvl = %d, state = %d, score = %d", levelIndex, int(data.state), int(data.score));
    if (auto* score = dynamic_cast<mf::ui::Text*>(root->getChildByName("txt_score"))) {
        score->setString(std::to_string(data.score));
    }
    // The stars are counted from the stored state: 5 gives two, and 3 or less gives none.
    setStar(int(data.state) - 3);
}

// Any count is accepted: a negative one lights no star, and one above 3 lights all three.
void LevelPrepare::setStar(int stars) {
    for (int i = 0; i < 3; ++i) {
        const std::string name = "star_" + std::to_string(i + 1);
        if (auto* star = dynamic_cast<mf::ui::ImageView*>(root->getChildByName(name))) {
            star->loadTexture(i < stars ? "map/star.png" : "map/star_null.png");
        }
    }
}

UnlockNode* UnlockNode::create() {
    return mf::createRef<UnlockNode>();
}

bool UnlockNode::init() {
    if (!mf::Node::init()) {
        return false;
    }
    root = mf::LayoutLoader::createNode("map/unlock.csb");
    addChild(root);
    if (mf::Node* bk = root->getChildByName("bk")) {
        const mf::Size s = bk->getContentSize();
        // The background may be scaled in the layout, so its drawn size counts: 400 wide at scale
        // 1.5 gives 600.
        setContentSize(mf::Size(s.width * bk->getScaleX(), s.height * bk->getScaleY()));
    }
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    outline(root, "title", mf::Color4B{77, 77, 77, 255}, 2);
    outline(root, "coin_num", mf::Color4B{26, 26, 26, 255}, 3);
    outline(root, "txt_start", mf::Color4B{40, 24, 72, 255}, 2);
    onTap(root, "btn_cancel", [this] { closeDialog(this); });
    onTap(root, "btn_continue", [this] {
        // A refused payment leaves the dialog open.
        if (tryUnlock()) {
            closeDialog(this);
        }
    });
    return true;
}

// `opener` may be nullptr; the unlock then reaches the store alone.
void UnlockNode::setTarget(int levelIndex, MapBtnUnit* opener) {
    level = levelIndex;
    button = opener;
    _buttonHold = opener;
}

bool UnlockNode::tryUnlock() {
    UserData* data = store();
    // One payment per dialog, and only for a level that is still waiting for its
    // gold.
    if (_paid || data->_gold < kPrice) {
        return false;
    }
    // The level must be both locked for gold and the one the store has reached, so no gold goes on
    // a level already open or further ahead.
    if (data->GetLevelState(level) != GoldLocked || data->GetUnlockLevel() != level) {
        mf::log("UnlockNode: level %d is not gold-locked, nothing to pay", level);
        return false;
    }
    // Set before the gold is spent, so a second tap cannot pay again.
    _paid = true;
    data->UseGold(kPrice);
    data->SetUnlock(level);
    // The button may show another level by now; the store alone then carries the
    // unlock.
    if (button != nullptr && button->getIndex() == level) {
        button->unLock();
    }
    return true;
}
