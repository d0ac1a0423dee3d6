// Undo: the log of moves and taking the newest one back.
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/base/TraceLog.h"
#include "engine/render/Sprite.h"
#include "model/CardGeometry.h"
#include "play/GameHeader.h"
#include "play/GameLayer.h"
#include "play/Rules.h"
#include "ui/MusicManager.h"
#include "view/CardNode.h"
#include "view/XpGameEffect.h"

namespace {

MusicManager* sound() {
    return mf::Singleton<MusicManager>::getInstance();
}

}  // namespace

void GameLayer::undo() {
    mf::TraceLog trace("GameLayer::undo");
    sound()->PlayButton();
    if (isBusy() || undoLog.empty()) {
        return;
    }
    // Taking a play back takes its score and coin back from the header, so undo waits until
    // they have landed there: taken back earlier, an older play's amount would go instead.
    if (flyingScores > 0 || flyingGold > 0) {
        return;
    }
    sound()->PlayDeckCardBack();
    endCombo();
    const std::vector<CardNode*> entry = undoLog.back();
    undoLog.pop_back();
    for (auto it = entry.rbegin(); it != entry.rend(); ++it) {
        CardNode* card = *it;
        if (!wasteCards.empty() && wasteCards.back() == card) {
            wasteCards.pop_back();
            const CardInfo& info = card->getCardInfo();
            if (info.fromDeck != 1) {
                scoreHeader->undoScore();
                if (rules::earnsGold(info)) {
                    goldHeader->delGold(1);
                }
            }
        }
        undoCard(card);
    }
    if (undoLog.empty()) {
        clearUndoHint();
    }
}

void GameLayer::undoCard(CardNode* card) {
    mf::TraceLog trace("GameLayer::undoCard");
    CardInfo& info = card->getCardInfo();
    if (info.fromDeck == 1) {
        const mf::Vec2 target = getDeckCardPosi(int(deckCards.size()));
        popBackCard(card, 0, target);
        deckCards.push_back(card);
        return;
    }
    if (info.prop == PropIvyCopy) {
        auto it = floatCards.find(info.id);
        if (it != floatCards.end()) {
            it->second->ShowProp();
        }
        card->removeFromParentAndCleanup(true);
        return;
    }

    const mf::Size win = mf::Director::getInstance()->getWinSize();
    card->stopAllActions();
    floatCards[info.id] = card;
    reorderChild(card, info.id + 10);
    card->setScale(0.9f);
    card->setPosition(rules::tablePosition(info.x, info.y, win));
    card->setRotation3D(mf::Vec3(0, 0, float(info.rotation)));
    card->setOpacity(255);

    for (auto& [id, other] : floatCards) {
        const CardInfo& o = other->getCardInfo();
        if (o.coveredBy.count(info.id) == 0 || o.suit == SuitHammer || o.suit == SuitSword) {
            continue;
        }
        other->SetFront(false);
        other->ShowProp();
    }

    auto relock = [this](PropCardType prop) {
        for (auto& [id, other] : floatCards) {
            if (other->getCardInfo().prop == prop) {
                other->SetFront(false);
                other->ShowProp();
            }
        }
    };
    if (info.prop == PropRice) {
        card->ShowProp();
        if (redSnowReleased) {
            redSnowReleased = false;
            relock(PropRedSnow);
        }
    } else if (info.prop == PropIce) {
        card->ShowProp();
        if (snowReleased) {
            snowReleased = false;
            relock(PropSnow);
        }
    } else if (info.suit == SuitSword) {
        removeSwordCard(card);
    } else if (info.suit == SuitHammer) {
        rocksReleased = false;
        relock(PropRocks);
    }
}

void GameLayer::clearLog() {
    undoLog.clear();
    undoLog.shrink_to_fit();
    mf::log("GameLayer::clearLog log cards is 0");
    clearUndoHint();
}

void GameLayer::showUndoHint() {
    if (undoHint != nullptr) {
        return;
    }
    undoHint = XpGameEffect::GetUndoEffect();
    if (undoHint == nullptr) {
        return;
    }
    // Beside the waste pile, so the hint never hides the suit of its top card.
    undoHint->setScale(0.8f);
    undoHint->setPosition(wastePos + mf::Vec2(kCardWidth / 2 + 40, 0));
    addChild(undoHint, 370);
}

void GameLayer::clearUndoHint() {
    if (undoHint == nullptr) {
        return;
    }
    undoHint->removeFromParentAndCleanup(true);
    undoHint = nullptr;
}
