// The rules shown once: the guided first move on the first level, and a panel for each kind of
// obstacle on the first level that has it, and for swords on the first level that plants one.
#include <set>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "model/GameCfg.h"
#include "play/GameLayer.h"
#include "progress/RulesShown.h"
#include "ui/Services.h"
#include "view/CardNode.h"
#include "view/RulePanels.h"

namespace {

// The panels wait this long after the deal, so that the start banner has shown.
constexpr float kRulesDelay = 2.4f;
constexpr int kRulesZOrder = 450;
// How far below the top of the screen the panels and the guide's line stand: under the header,
// above the table.
constexpr float kBelowTop = 95;

}  // namespace

void GameLayer::startRules() {
    UserData& data = *store();
    std::vector<CardInfo> table;
    bool planted = false;
    for (const auto& [id, card] : floatCards) {
        table.push_back(card->getCardInfo());
        planted = planted || card->getCardInfo().suit == SuitSword;
    }
    const std::set<RuleTopic> here = obstacleTopicsOf(table);
    for (RuleTopic topic : obstacleTopics()) {
        if (here.count(topic) != 0 && !isRuleShown(data, topic) &&
            isFirstLevelWith(levelIndex, topic)) {
            pendingRules.push_back(topic);
        }
    }
    if (planted && !isRuleShown(data, RuleTopic::Swords)) {
        pendingRules.push_back(RuleTopic::Swords);
    }
    guideWanted = levelIndex == 0 && !isRuleShown(data, RuleTopic::FirstMove);
    if (pendingRules.empty() && !guideWanted) {
        return;
    }
    runAction(mf::Sequence::create(mf::DelayTime::create(kRulesDelay), mf::CallFunc::create([this] {
                                       if (guideWanted) {
                                           guideWanted = false;
                                           showGuideStep(1);
                                       }
                                       if (guideStep == 0) {
                                           showNextRule();
                                       }
                                   })));
}

void GameLayer::showNextRule() {
    if (rulePanel != nullptr) {
        rulePanel->removeFromParentAndCleanup(true);
        rulePanel = nullptr;
    }
    if (pendingRules.empty() || resultShown) {
        return;
    }
    const RuleTopic topic = pendingRules.front();
    pendingRules.erase(pendingRules.begin());
    // Marked when it shows: a panel that a kill or leaving took away still counts as seen.
    markRuleShown(*store(), topic);
    mf::log("GameLayer: rule panel %s", ruleTextKey(topic).c_str());
    rulePanel = RulePanel::create(topic);
    if (rulePanel != nullptr) {
        const mf::Size win = winSize();
        rulePanel->setPosition(win.width / 2, win.height - kBelowTop);
        addChild(rulePanel, kRulesZOrder);
    }
}

void GameLayer::showGuideStep(int step) {
    if (guide != nullptr) {
        guide->removeFromParentAndCleanup(true);
        guide = nullptr;
    }
    guideStep = 0;
    mf::Vec2 target;
    std::string line;
    if (step == 1) {
        // A card that can be played now, or straight on to the deck when none can.
        CardNode* playable = nullptr;
        for (const Board::Move& m : board.legalMoves()) {
            if (m.kind == Board::Move::PlayTable) {
                playable = viewOf(m.card);
                break;
            }
        }
        if (playable == nullptr) {
            step = 2;
        } else {
            target = playable->getPosition();
            line = GameCfg::getInstance()->getText(ruleTextKey(RuleTopic::FirstMove),
                                                   ruleTextEnglish(RuleTopic::FirstMove));
        }
    }
    if (step == 2) {
        if (deckCards.empty()) {
            return;
        }
        // Beside the deck's count, which stays in sight.
        target = mf::Vec2(deckPos.x + 40, deckPos.y);
        line = GameCfg::getInstance()->getText("rule_draw", "No card fits? Tap the deck to draw.");
    }
    if (step != 1 && step != 2) {
        return;
    }
    guideStep = step;
    markRuleShown(*store(), RuleTopic::FirstMove);
    guide = mf::Node::create();
    guide->setName("guide");
    addChild(guide, kRulesZOrder);
    // The pointer stands over the top half of the card it points at.
    if (mf::Sprite* pointer = mf::Sprite::create("map/hintpointer.png")) {
        pointer->setName("guide_pointer");
        pointer->setAnchorPoint(mf::Vec2(30.0f / 420, 0));
        pointer->setPosition(target.x, target.y + 12);
        guide->addChild(pointer);
    }
    mf::Node* strip = ruleStrip(line, nullptr);
    strip->setName("guide_line");
    const mf::Size win = winSize();
    strip->setPosition(win.width / 2, win.height - kBelowTop);
    guide->addChild(strip);
}

void GameLayer::rulesAfterMove(bool drew) {
    if (guideStep != 0) {
        showGuideStep(guideStep == 1 && !drew ? 2 : 0);
        if (guideStep == 0) {
            showNextRule();
        }
        return;
    }
    if (rulePanel != nullptr) {
        showNextRule();
    }
}
