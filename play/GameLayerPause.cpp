// The pause panel of the play screen and the restart of a level.
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/ui/Button.h"
#include "model/GameCfg.h"
#include "play/GameLayer.h"
#include "play/PanelButton.h"
#include "ui/DialogParts.h"
#include "ui/ModelLayer.h"
#include "ui/MusicManager.h"
#include "ui/SceneFlow.h"
#include "ui/Services.h"

namespace {

// The localized text of `key`, or `english` when the key has no text.
std::string text(const char* key, const char* english) {
    std::string t = GameCfg::getInstance()->getLocalizationString(key);
    return t.empty() || t == key ? english : t;
}

}  // namespace

void GameLayer::openPause() {
    if (paused || resultShown) {
        return;
    }
    ModelLayer* modal = ModelLayer::create();
    if (modal == nullptr) {
        return;
    }
    mf::Scene* running = mf::Director::getInstance()->getRunningScene();
    if (running == nullptr) {
        return;
    }
    mf::log("GameLayer: paused");
    paused = true;
    // The whole screen stands still: card flights, score flights, the lightning and every
    // timer wait until the panel goes.
    mf::Director::getInstance()->pause();
    // The music holds too, and goes on from where it stood; the panel's clicks still sound.
    mf::AudioEngine::pauseMusic();
    modal->setExitCallback([this] { resumeFromPause(); });
    pausePanel = modal;
    showPauseChoices(false);
    running->addChild(modal, 1);
    // The panel may lead to the map: its pictures are decoded while the panel shows.
    SceneFlow::prepareMap();
}

void GameLayer::showPauseChoices(bool leaving) {
    auto* modal = static_cast<ModelLayer*>(pausePanel);
    if (modal == nullptr) {
        return;
    }
    if (mf::Node* old = modal->getModelNode()) {
        old->removeFromParentAndCleanup(true);
    }
    const mf::Size win = winSize();
    mf::Node* panel = mf::Node::create();
    fillPanel(panel, mf::Size(300, 290));
    panel->setName(leaving ? "leave_panel" : "pause_panel");
    addLine(
        panel,
        leaving ? text("pause_leave_title", "LEAVE THIS LEVEL?") : text("pause_title", "PAUSED"),
        26, mf::Vec2(150, 255));
    if (leaving) {
        addLine(panel, text("pause_leave_message", "This run will be lost."), 18,
                mf::Vec2(150, 215));
        panelButton(panel, text("pause_leave", "LEAVE"), 150, [this] {
            leaveToMap();
        })->setName("btn_leave");
        panelButton(panel, text("pause_stay", "STAY"), 70, [this] {
            showPauseChoices(false);
        })->setName("btn_stay");
    } else {
        panelButton(panel, text("pause_resume", "RESUME"), 190, [this] {
            closePause();
        })->setName("btn_resume");
        panelButton(panel, text("pause_restart", "RESTART"), 120, [this] {
            restartLevel();
        })->setName("btn_restart");
        panelButton(panel, text("pause_map", "MAP"), 50, [this] {
            askToLeave();
        })->setName("btn_map");
    }
    modal->addModelNode(panel, mf::Vec2(win.width / 2, win.height / 2));
}

void GameLayer::askToLeave() {
    // Leaving a level that has begun and not ended loses the run: the same question as the
    // pause panel's map button.
    if (board.hasEnded() || resultShown) {
        leaveToMap();
        return;
    }
    openPause();
    if (paused) {
        showPauseChoices(true);
    }
}

void GameLayer::closePause() {
    if (pausePanel != nullptr) {
        // Its exit callback resumes the screen.
        pausePanel->removeFromParentAndCleanup(true);
    }
}

void GameLayer::resumeFromPause() {
    if (!paused) {
        return;
    }
    mf::log("GameLayer: resumed");
    paused = false;
    pausePanel = nullptr;
    mf::Director::getInstance()->resume();
    mf::AudioEngine::resumeMusic();
}

void GameLayer::leaveToMap() {
    resumeFromPause();
    mf::Director::getInstance()->replaceScene(SceneFlow::map());
}

void GameLayer::restartLevel() {
    resumeFromPause();
    // The same level dealt again from its file, with a new shuffle and nothing of this run; a
    // daily deal is dealt again as it was, with nothing of this run.
    if (dailyPlay) {
        mf::log("GameLayer: restart the daily deal of %s",
                daily::toString(dailyPlay->date).c_str());
        if (mf::Scene* again = SceneFlow::dailyDeal(dailyPlay->date)) {
            mf::Director::getInstance()->replaceScene(again);
        }
        return;
    }
    mf::log("GameLayer: restart level %d", levelIndex + 1);
    if (mf::Scene* again = SceneFlow::level(levelIndex)) {
        mf::Director::getInstance()->replaceScene(again);
    }
}
