/*
 * Turns a corner button into a small strip of settings that hangs from it and acts on the stored
 * sound and music flags. Checking the button builds the strip inside a modal layer, which becomes
 * a child of the button, and hands the strip a pointer back to it. A switch, the statistics button
 * or the accessibility button does its work and drops that layer; leaving the scene makes the
 * strip uncheck the button, so the next tap counts as a check again. The home button leaves the
 * layer alone and runs the action given to the corner button.
 */
#include "ui/Settings.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "progress/UserData.h"
#include "ui/AccessPanel.h"
#include "ui/DialogParts.h"
#include "ui/ModelLayer.h"
#include "ui/MusicManager.h"
#include "ui/Services.h"
#include "ui/StatsPanel.h"

namespace {

constexpr int kPanelLayerZOrder = 10;
// Order among the children of the running scene, while the strip's 10 counts among the children of
// the button.
constexpr int kStatsLayerZOrder = 1000;
constexpr float kPanelOffsetX = 70;
constexpr float kFanOutSeconds = 0.2f;

MusicManager* music() {
    return mf::Singleton<MusicManager>::getInstance();
}
}  // namespace

// --- SettingBtn -------------------------------------------------------------------------------

SettingBtn* SettingBtn::create() {
    return mf::createRef<SettingBtn>();
}

bool SettingBtn::init() {
    if (!mf::Node::init()) {
        return false;
    }
    _checkBox = mf::ui::CheckBox::create("common/btn_setting.png", "common/btn_setting_p.png");
    if (_checkBox == nullptr) {
        return false;
    }
    _checkBox->setAnchorPoint(mf::Vec2(0, 0));
    addChild(_checkBox);
    // The node takes the box's plain size. The scale of 1.08 set below enlarges the picture past
    // these bounds, from the lower left corner where the box is anchored.
    setContentSize(_checkBox->getContentSize());
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    _checkBox->addEventListener([this](mf::Ref*, mf::ui::CheckBoxEventType type) {
        onCheck(type == mf::ui::CheckBoxEventType::SELECTED);
    });
    _checkBox->setScale(1.08f);
    return true;
}

void SettingBtn::onCheck(bool checked) {
    music()->PlayButton();
    // Unchecking makes the click sound and nothing more; this handler does not remove the strip.
    if (!checked) {
        return;
    }
    SettingNode* panel = SettingNode::create();
    if (panel == nullptr) {
        mf::log("SettingBtn: the settings panel could not be built");
        return;
    }
    ModelLayer* layer = ModelLayer::create();
    layer->enableBk(false);
    addChild(layer, kPanelLayerZOrder);
    // Set before the strip goes into the layer, since its home button and onExit() both work
    // through this pointer.
    panel->setSettingBtn(this);
    panel->setAnchorPoint(mf::Vec2(0, 0));
    layer->addModelNode(panel, mf::Vec2(kPanelOffsetX, 0));
}

void SettingBtn::homeCallback() {
    if (!_homeCallback) {
        mf::log("SettingBtn: no home action set");
        return;
    }
    auto cb = _homeCallback;  // the action may replace the scene and this button with it
    cb();
}

void SettingBtn::setTouchEnabled(bool on) {
    _checkBox->setTouchEnabled(on);
}

void SettingBtn::setSelected(bool on) {
    _checkBox->setSelected(on);
}

// --- SettingNode ------------------------------------------------------------------------------

SettingNode* SettingNode::create() {
    return mf::createRef<SettingNode>();
}

bool SettingNode::init() {
    if (!mf::Node::init()) {
        return false;
    }
    _root = mf::LayoutLoader::createNode("common/setting.csb");
    addChild(_root);
    mf::Node* btns = _root->findDescendant("btns");
    // Without this group the strip still counts as built, but it gets no size and no working
    // controls. A single control missing further down is logged and left out in the same way.
    if (btns == nullptr) {
        mf::log("SettingNode: \"btns\" is missing from common/setting.csb");
        setAnchorPoint(mf::Vec2(0.5f, 0.5f));
        return true;
    }
    setContentSize(btns->getContentSize());
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));

    auto* sound = dynamic_cast<mf::ui::CheckBox*>(btns->getChildByName("check_sound"));
    auto* musicBox = dynamic_cast<mf::ui::CheckBox*>(btns->getChildByName("check_music"));
    auto* home = dynamic_cast<mf::ui::Button*>(btns->getChildByName("btn_home"));
    if (sound != nullptr) {
        // The box starts checked when the stored flag is not zero. This comes before the listener
        // is attached, so the first setting cannot reach onSwitch() and close the strip.
        sound->setSelected(store()->_soundOff != 0);
        sound->addEventListener([this](mf::Ref*, mf::ui::CheckBoxEventType type) {
            onSwitch(true, type == mf::ui::CheckBoxEventType::SELECTED);
        });
    } else {
        mf::log("SettingNode: \"check_sound\" is missing from common/setting.csb");
    }
    if (musicBox != nullptr) {
        musicBox->setSelected(store()->_musicOff != 0);
        musicBox->addEventListener([this](mf::Ref*, mf::ui::CheckBoxEventType type) {
            onSwitch(false, type == mf::ui::CheckBoxEventType::SELECTED);
        });
    } else {
        mf::log("SettingNode: \"check_music\" is missing from common/setting.csb");
    }
    if (auto* stats = dynamic_cast<mf::ui::Button*>(btns->getChildByName("btn_stats"))) {
        stats->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
            if (type == mf::ui::TouchEventType::BEGAN) {
                music()->PlayButton();
            } else if (type == mf::ui::TouchEventType::ENDED) {
                openStats();
            }
        });
    } else {
        mf::log("SettingNode: \"btn_stats\" is missing from common/setting.csb");
    }
    onTap(btns, "btn_access", [this] {
        // The strip gives way to the page, which has a modal layer of its own.
        close();
        // The handler belongs to a button inside the layer just removed. close() keeps that layer
        // until the end of the frame, and this call uses nothing of the strip.
        AccessPanel::open();
    });
    if (home == nullptr) {
        mf::log("SettingNode: \"btn_home\" is missing from common/setting.csb");
        return true;
    }
    home->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            music()->PlayButton();
        } else if (type == mf::ui::TouchEventType::ENDED && _settingBtn != nullptr) {
            _settingBtn->homeCallback();
        }
    });
    // The switches fan out from the home button.
    for (mf::ui::CheckBox* box : {sound, musicBox}) {
        if (box == nullptr) {
            continue;
        }
        // The place given by the layout is the end of the move: with home at x 40 and a box at x
        // 120, the box is put at 40 and slides to 120 in 0.2 s.
        const mf::Vec2 own = box->getPosition();
        box->setPosition(home->getPosition());
        box->runAction(mf::MoveTo::create(kFanOutSeconds, own));
    }
    return true;
}

void SettingNode::onSwitch(bool sound, bool checked) {
    // The click comes first, so switching the sound off is heard and switching it on is not.
    music()->PlayButton();
    if (sound) {
        store()->SetSoundOff(checked ? 1 : 0);
    } else {
        store()->SetMusicOff(checked ? 1 : 0);
        // The track that plays follows the switch at once.
        if (checked) {
            music()->StopBackGroundMusic();
        } else {
            music()->ResumeMusic();
        }
    }
    close();
}

void SettingNode::openStats() {
    // Over everything on the screen, in place of this strip.
    if (mf::Scene* scene = mf::Director::getInstance()->getRunningScene()) {
        // With no running scene there is nothing to hang the panel on, and the strip just closes.
        StatsPanel::open(scene, kStatsLayerZOrder);
    }
    close();
}

void SettingNode::close() {
    // The parent is the modal layer; taking it out removes the strip with it and leads to
    // onExit(). A strip already detached has nothing to close.
    mf::Node* layer = getParent();
    if (layer == nullptr) {
        return;
    }
    // The switch that asked for this is inside the layer and still on the call stack: the
    // release pool lets the layer go at the end of the frame.
    layer->retain();
    layer->autorelease();
    layer->removeFromParentAndCleanup(true);
}

void SettingNode::onExit() {
    mf::Node::onExit();
    // Unchecking here, not in close(), covers other ways out of the scene too. The pointer is null
    // for a strip made without a button.
    if (_settingBtn != nullptr) {
        _settingBtn->setSelected(false);
    }
}
