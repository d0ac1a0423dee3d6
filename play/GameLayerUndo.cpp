// Undo: the log of moves and taking the newest one back.
#include <algorithm>

#include "board/Rules.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/base/TraceLog.h"
#include "engine/director/Director.h"
#include "engine/render/Sprite.h"
#include "model/CardGeometry.h"
#include "play/GameHeader.h"
#include "play/GameLayer.h"
#include "ui/MusicManager.h"
#include "ui/Services.h"
#include "view/CardNode.h"
#include "view/XpGameEffect.h"

void GameLayer::undo() {
    mf::TraceLog trace("GameLayer::undo");
    sound()->PlayButton();
    if (isBusy() || !board.canUndo()) {
        return;
    }
    // Taking a play back takes its score and coin back from the header, so undo waits until
    // they have landed there; the top card's hop tells the player that the tap was refused.
    if (flyingScores > 0 || flyingGold > 0) {
        if (!wasteCards.empty()) {
            wasteCards.back()->RunClickAction();
        }
        return;
    }
    sound()->PlayDeckCardBack();
    const Board::Events events = board.undo();
    record(replay::StepKind::Undo, events);
    showEvents(events);
    if (undoLog.empty() || board.undoSize() == 0) {
        clearUndoHint();
    }
}

void GameLayer::showUndoEvent(const Board::Event& e) {
    using T = Board::EventType;
    CardNode* card = viewOf(e.card);
    if (e.type == T::Relocked) {
        for (auto& [id, other] : floatCards) {
            if (other->getCardInfo().prop == PropCardType(e.value)) {
                other->SetFront(false);
                other->ShowProp();
            }
        }
        return;
    }
    if (card == nullptr) {
        return;
    }
    // The entry's cards leave the log and the waste pile as they are taken back.
    if (e.type != T::CardTurnedDown) {
        if (!wasteCards.empty() && wasteCards.back() == card) {
            wasteCards.pop_back();
        }
        if (!undoLog.empty()) {
            std::vector<CardNode*>& entry = undoLog.back();
            entry.erase(std::remove(entry.begin(), entry.end(), card), entry.end());
            if (entry.empty()) {
                undoLog.pop_back();
            }
        }
    }
    const CardInfo& info = card->getCardInfo();
    switch (e.type) {
        case T::DeckReturned:
            popBackCard(card, 0, getDeckCardPosi(int(deckCards.size())));
            deckCards.push_back(card);
            break;
        case T::IvyRestored:
            if (CardNode* original = viewOf(e.other)) {
                original->ShowProp();
            }
            dropView(e.card);
            break;
        case T::SwordReturned:
            removeSwordCard(card);
            break;
        case T::CardReturned: {
            const mf::Size win = mf::Director::getInstance()->getWinSize();
            card->stopAllActions();
            floatCards[info.id] = card;
            reorderChild(card, info.id + 10);
            card->setScale(0.9f);
            card->setPosition(rules::tablePosition(info.x, info.y, win));
            card->setRotation3D(mf::Vec3(0, 0, float(info.rotation)));
            card->setOpacity(255);
            if (info.prop == PropRice || info.prop == PropIce) {
                card->ShowProp();
            }
            break;
        }
        case T::CardTurnedDown:
            card->SetFront(false);
            card->ShowProp();
            break;
        default:
            break;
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
