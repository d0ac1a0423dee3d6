/*
 * Shows the numbers at the top of the play screen: score, the level's gold, tool stocks and the
 * player's total gold. Each header builds itself in init from a layout file and keeps pointers to
 * the widgets it found, any of which may be null when the layout lacks them. Score and level gold
 * are pushed in by the play screen, while tool stocks and total gold arrive through store signals
 * connected in onEnter and dropped in onExit.
 */
#include "play/GameHeader.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Singleton.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Text.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "ui/MusicManager.h"
#include "ui/Services.h"

namespace {

// Loads a header's layout as its only child and takes the size of the layout's "bk".
mf::Node* loadInto(mf::Node* self, const std::string& file) {
    mf::Node* root = mf::LayoutLoader::createNode(file);
    self->addChild(root);
    // The node takes the background's size because its anchor works on its own content size;
    // without it a corner or centre anchor would have nothing to act on.
    if (mf::Node* bk = root->getChildByName("bk")) {
        self->setContentSize(bk->getContentSize());
    }
    self->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    return root;
}

void setNumber(mf::ui::Text* text, int value) {
    if (text != nullptr) {
        text->setString(std::to_string(value));
    }
}

// Scales a text up and back: the pulse that shows a changed number.
void pulse(mf::ui::Text* text, float up, float upTime, float downTime) {
    if (text == nullptr) {
        return;
    }
    // A pulse still running is stopped and the scale set back to 1 first, so quick changes in a
    // row do not fight over the scale or leave the text enlarged.
    text->stopAllActions();
    text->setScale(1);
    text->runAction(
        mf::Sequence::create(mf::ScaleTo::create(upTime, up), mf::ScaleTo::create(downTime, 1)));
}

}  // namespace

// --- GameHeaderScore ----------------------------------------------------------------------

GameHeaderScore* GameHeaderScore::create() {
    return mf::createRef<GameHeaderScore>();
}

bool GameHeaderScore::init() {
    if (!mf::Node::init()) {
        return false;
    }
    root = loadInto(this, "game/header_score.csb");
    text = root->getChildByName<mf::ui::Text>("txt");
    setNumber(text, 0);
    return true;
}

// Each call records one entry, a zero amount included, so that one undoScore matches one addScore.
// `total` stays the sum of `increments`: adding 10 and 25 shows 35, and an undo shows 10 again.
void GameHeaderScore::addScore(int amount) {
    increments.push_back(amount);
    total += amount;
    if (mf::ParticleSystemQuad* smoke = mf::ParticleSystemQuad::create("effect/smoke.plist")) {
        smoke->setAutoRemoveOnFinish(true);
        if (text != nullptr) {
            smoke->setPosition(text->getPosition());
        }
        addChild(smoke);
    }
    updateScore();
}

void GameHeaderScore::updateScore() {
    setNumber(text, total);
    pulse(text, 1.05f, 0.1f, 0.2f);
}

void GameHeaderScore::undoScore() {
    if (increments.empty()) {
        return;
    }
    total -= increments.back();
    increments.pop_back();
    updateScore();
}

// --- GameHeaderRight ----------------------------------------------------------------------

GameHeaderRight* GameHeaderRight::create() {
    return mf::createRef<GameHeaderRight>();
}

bool GameHeaderRight::init() {
    if (!mf::Node::init()) {
        return false;
    }
    root = loadInto(this, "game/header_right.csb");
    text = root->getChildByName<mf::ui::Text>("txt");
    syncGold(0);
    return true;
}

// Changes the shown number only; the `gold` field moves in addGold and delGold, which then pass it
// here.
void GameHeaderRight::syncGold(int value) {
    pulse(text, 1.1f, 0.2f, 0.1f);
    setNumber(text, value);
}

void GameHeaderRight::addGold(int n) {
    gold += n;
    syncGold(gold);
}

void GameHeaderRight::delGold(int n) {
    gold -= n;
    syncGold(gold);
}

GoldLabel* makeTotalGoldOverHeader(const mf::Size& win) {
    GoldLabel* gold = GoldLabel::create();
    if (gold == nullptr) {
        return nullptr;
    }
    gold->setScale(1.1f);
    gold->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    // The width is taken unscaled and the anchor is the middle, so 0.55 of it is half the width at
    // scale 1.1: a label 100 wide is centred 57 units left of the window's right edge.
    const mf::Size s = gold->getContentSize();
    // The header's counter hangs 4 units over the top right corner and is about 44 high: the
    // label's middle goes to the middle of the counter's visible part.
    gold->setPosition(win.width - 2 - s.width * 0.55f, win.height - 26);
    return gold;
}

// --- GameHeaderLeft -----------------------------------------------------------------------

GameHeaderLeft* GameHeaderLeft::create() {
    return mf::createRef<GameHeaderLeft>();
}

bool GameHeaderLeft::init() {
    if (!mf::Node::init()) {
        return false;
    }
    root = loadInto(this, "game/header_left.csb");
    refreshButton = root->getChildByName<mf::ui::Button>("btn_refresh");
    removeBox = root->getChildByName<mf::ui::CheckBox>("check_remove");
    if (refreshButton != nullptr) {
        refreshButton->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
            if (type == mf::ui::TouchEventType::BEGAN) {
                mf::Singleton<MusicManager>::getInstance()->PlayButton();
            } else if (type == mf::ui::TouchEventType::ENDED) {
                // The stock is read when the finger lifts, and with none left the press does
                // nothing. Nothing is deducted here.
                if (store()->_refresh < 1) {
                    return;
                }
                if (gameLayer != nullptr) {
                    gameLayer->RefreshCards();
                }
            }
        });
    }
    if (removeBox != nullptr) {
        removeBox->addEventListener([this](mf::Ref*, mf::ui::CheckBoxEventType type) {
            if (type != mf::ui::CheckBoxEventType::SELECTED) {
                return;
            }
            mf::Singleton<MusicManager>::getInstance()->PlayButton();
            if (store()->_remove < 1) {
                // The box is already ticked when this event arrives. With no stock the tick is
                // taken back, as getRemoveFlag reads the box itself and would report the tool as
                // armed.
                removeBox->setSelected(false);
                return;
            }
            if (gameLayer != nullptr) {
                gameLayer->DeleteCard();
            }
        });
    }
    // The signals are connected only in onEnter, so the first numbers are read from the store
    // here.
    syncRefresh(store()->_refresh);
    syncRemove(store()->_remove);
    return true;
}

// The slots are members of this node, so the connections last just as long as it is in the running
// scene; onExit ends both.
void GameHeaderLeft::onEnter() {
    mf::Node::onEnter();
    removeConnection = store()->removeChanged.connect(mf::slot(*this, &GameHeaderLeft::syncRemove));
    refreshConnection =
        store()->refreshChanged.connect(mf::slot(*this, &GameHeaderLeft::syncRefresh));
}

void GameHeaderLeft::onExit() {
    mf::Node::onExit();
    removeConnection.disconnect();
    refreshConnection.disconnect();
}

void GameHeaderLeft::syncRefresh(int count) {
    if (refreshButton != nullptr) {
        setNumber(refreshButton->getChildByName<mf::ui::Text>("txt"), count);
    }
}

void GameHeaderLeft::syncRemove(int count) {
    if (removeBox != nullptr) {
        setNumber(removeBox->getChildByName<mf::ui::Text>("txt"), count);
    }
}

void GameHeaderLeft::setRemoveFlag(bool on) {
    if (removeBox != nullptr) {
        removeBox->setSelected(on);
    }
}

bool GameHeaderLeft::getRemoveFlag() const {
    // The tick of the box is the one place where the armed state is kept; without a box the tool
    // counts as not armed.
    return removeBox != nullptr && removeBox->isSelected();
}

void GameHeaderLeft::setTouchEnabled(bool on) {
    if (removeBox != nullptr) {
        removeBox->setTouchEnabled(on);
    }
    if (refreshButton != nullptr) {
        refreshButton->setTouchEnabled(on);
    }
}

// --- GoldLabel ----------------------------------------------------------------------------

GoldLabel* GoldLabel::create() {
    return mf::createRef<GoldLabel>();
}

bool GoldLabel::init() {
    if (!mf::Node::init()) {
        return false;
    }
    root = loadInto(this, "common/gold.csb");
    text = root->getChildByName<mf::ui::Text>("txt_num");
    if (text != nullptr) {
        text->enableOutline(mf::Color4B{255, 165, 0, 255}, 1);
    }
    // Set directly and not through syncGold, so the first number appears without a pulse.
    setNumber(text, store()->_gold);
    return true;
}

void GoldLabel::onEnter() {
    mf::Node::onEnter();
    goldConnection = store()->goldChanged.connect(mf::slot(*this, &GoldLabel::syncGold));
}

void GoldLabel::onExit() {
    mf::Node::onExit();
    goldConnection.disconnect();
}

void GoldLabel::syncGold(int value) {
    setNumber(text, value);
    pulse(text, 1.05f, 0.1f, 0.2f);
}
