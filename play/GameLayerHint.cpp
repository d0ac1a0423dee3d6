// Hints on the play screen: the hint button and the H key, the glow on the hinted card or the
// deck, and the dead-deal panel that offers to undo back to a point that can still win a star.
#include <cstdio>
#include <string>

#include "engine/actions/Fade.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "model/GameCfg.h"
#include "play/GameHeader.h"
#include "play/GameLayer.h"
#include "play/PanelButton.h"
#include "solver/HintService.h"
#include "ui/ModelLayer.h"
#include "ui/Services.h"
#include "view/CardNode.h"

namespace {

using Service = solver::HintService;

// Above the cards and below the key focus ring.
constexpr int kGlowZ = 290;
constexpr const char* kUndoBackKey = "hint_undo_back";

const char* moveName(solver::Hint::Move m) {
    switch (m) {
        case solver::Hint::Move::Play:
            return "play";
        case solver::Hint::Move::Draw:
            return "draw";
        case solver::Hint::Move::None:
            break;
    }
    return "none";
}

mf::Label* panelLine(mf::Node* panel, const std::string& words, float size, float y) {
    mf::Label* line = mf::Label::createWithTTF(words, GameCfg::getInstance()->getFontNameBorghs(),
                                               size, mf::Size(300, 0), mf::TextHAlignment::Center);
    if (line != nullptr) {
        line->setPosition(panel->getContentSize().width / 2, y);
        panel->addChild(line);
    }
    return line;
}

}  // namespace

void GameLayer::makeHintButton() {
    hintButton = mf::ui::Button::create("game/btn_hint.png", "game/btn_hint_p.png");
    hintButton->setName("btn_hint");
    hintButton->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            sound()->PlayButton();
        } else if (type == mf::ui::TouchEventType::ENDED) {
            askHint();
        }
    });
    // In the header, to the right of the tools and clear of the score on every design width.
    const mf::Size win = winSize();
    hintButton->setPosition(mf::Vec2(288, win.height - 35));
    mf::Node* header = toolHeader != nullptr ? toolHeader->getParent() : nullptr;
    if (header != nullptr) {
        header->addChild(hintButton);
    } else {
        addChild(hintButton, 380);
    }
}

void GameLayer::askHint() {
    // In remove mode a tap takes any free card with the tool: a hinted play would be misread.
    if (resultShown || paused || deadDealPanel != nullptr || board.hasEnded() ||
        !board.isPlayable() || board.removeMode()) {
        return;
    }
    if (!hints) {
        hints = std::make_unique<Service>();
    }
    if (hints->busy()) {
        return;  // the answer about this very board is on its way
    }
    ++hintsUsed;
    mf::log("GameLayer: hint %d asked", hintsUsed);
    hints->ask(board, Service::Kind::Hint);
    if (mf::clock::pinned()) {
        // A run with the clock pinned repeats frame for frame: the answer lands at once.
        pollHint();
    }
}

void GameLayer::pollHint() {
    if (!hints) {
        return;
    }
    const std::optional<Service::Answer> a = mf::clock::pinned() ? hints->wait() : hints->poll();
    if (!a) {
        return;
    }
    if (a->kind == Service::Kind::Hint) {
        showHint(a->hint);
    } else {
        showRescue(a->rescue);
    }
}

void GameLayer::showHint(const solver::Hint& hint) {
    clearHintGlow();
    lastHint = hint;
    hintShown = true;
    mf::log("GameLayer: hint %s %d, %s%s (%llu states)", moveName(hint.move), hint.cardId,
            solver::verdictName(hint.verdict), hint.proven ? "" : " at least",
            static_cast<unsigned long long>(hint.nodes));
    // The card to play, or for a draw the deck's top card (the one the draw takes).
    CardNode* view = nullptr;
    if (hint.move == solver::Hint::Move::Play) {
        view = viewOf(hint.card);
    } else if (hint.move == solver::Hint::Move::Draw && !deckCards.empty()) {
        view = deckCards.back();
    }
    if (view != nullptr) {
        mf::Sprite* glow = mf::Sprite::create("effect/hint_glow.png");
        glow->setName("hint_glow");
        glow->setPosition(view->getPosition());
        glow->setRotation(view->getRotation());
        glow->runAction(mf::RepeatForever::create(
            mf::Sequence::create(mf::FadeTo::create(0.6f, 170), mf::FadeTo::create(0.6f, 255))));
        addChild(glow, kGlowZ);
        hintGlow = glow;
    }
    // The solver plays no held sword: while the row holds one, a star may still be won with it.
    if (hint.verdict == solver::Verdict::Lost && hint.proven && board.swordRow().empty()) {
        openDeadDeal();
    }
}

void GameLayer::clearHintGlow() {
    if (hintGlow != nullptr) {
        hintGlow->removeFromParentAndCleanup(true);
        hintGlow = nullptr;
    }
}

void GameLayer::onBoardChanged() {
    clearHintGlow();
    if (hints) {
        hints->cancel();
    }
    closeDeadDeal();
}

void GameLayer::openDeadDeal() {
    ModelLayer* modal = ModelLayer::create();
    mf::Scene* running = mf::Director::getInstance()->getRunningScene();
    if (modal == nullptr || running == nullptr) {
        return;
    }
    mf::Node* panel = mf::Node::create();
    panel->setName("dead_deal_panel");
    panel->setContentSize(mf::Size(340, 280));
    panel->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    panel->addChild(mf::LayerColor::create(mf::Color4B{20, 24, 52, 250}, 340, 280));
    panelLine(panel, GameCfg::text("dead_deal_title", "NO STAR LEFT"), 26, 248);
    panelLine(panel, GameCfg::text("dead_deal_message", "No line from here can still win a star."),
              18, 200);
    if (mf::Label* status = panelLine(
            panel, GameCfg::text("dead_deal_searching", "Looking back for a way..."), 18, 150)) {
        status->setName("dead_deal_status");
    }
    panelButton(panel, GameCfg::text("dead_deal_play_on", "PLAY ON"), 45, [this] {
        closeDeadDeal();
    })->setName("btn_play_on");
    modal->addModelNode(panel, mf::Vec2(winSize().width / 2, winSize().height / 2));
    modal->setExitCallback([this] {
        deadDealPanel = nullptr;
        if (hints) {
            hints->cancel();
        }
    });
    deadDealPanel = modal;
    running->addChild(modal, 1);
    hints->ask(board, Service::Kind::Rescue);
    if (mf::clock::pinned()) {
        pollHint();
    }
}

void GameLayer::showRescue(const solver::Rescue& rescue) {
    auto* modal = static_cast<ModelLayer*>(deadDealPanel);
    mf::Node* panel = modal != nullptr ? modal->getModelNode() : nullptr;
    if (panel == nullptr) {
        return;
    }
    mf::log("GameLayer: a star can be won again %d undo steps back", rescue.undoSteps);
    auto* status = panel->getChildByName<mf::Label>("dead_deal_status");
    if (rescue.undoSteps <= 0) {
        if (status != nullptr) {
            status->setString(
                GameCfg::text("dead_deal_none", "No earlier point can win one either."));
        }
        return;
    }
    if (status != nullptr) {
        status->setVisible(false);
    }
    char title[64];
    std::snprintf(title, sizeof title, GameCfg::text("dead_deal_undo", "UNDO %d").c_str(),
                  rescue.undoSteps);
    const int steps = rescue.undoSteps;
    panelButton(panel, title, 130, [this, steps] {
        closeDeadDeal();
        undoSteps(steps);
    })->setName("btn_undo_back");
}

void GameLayer::closeDeadDeal() {
    if (deadDealPanel != nullptr) {
        // Its exit callback forgets it.
        deadDealPanel->removeFromParentAndCleanup(true);
    }
}

void GameLayer::undoSteps(int steps) {
    undoStepsLeft = steps;
    schedule(
        [this](float) {
            if (undoStepsLeft <= 0 || !board.canUndo()) {
                undoStepsLeft = 0;
                unschedule(kUndoBackKey);
                return;
            }
            // Each step waits for the one before it to land, as a tap on the pile would.
            if (!isBusy() && flyingScores == 0 && flyingGold == 0) {
                --undoStepsLeft;
                undo();
            }
        },
        0, kUndoBackKey);
}

void GameLayer::writeHintState(mf::StateDump::Writer& w) const {
    w.Key("hintsUsed");
    w.Int(hintsUsed);
    if (!hintShown) {
        return;
    }
    w.Key("hint");
    w.StartObject();
    w.Key("move");
    w.String(moveName(lastHint.move));
    w.Key("cardId");
    w.Int(lastHint.move == solver::Hint::Move::Play ? lastHint.cardId : 0);
    w.Key("verdict");
    w.String(solver::verdictName(lastHint.verdict));
    w.Key("proven");
    w.Bool(lastHint.proven);
    w.EndObject();
}
