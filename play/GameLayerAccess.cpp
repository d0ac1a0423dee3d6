// The play screen's side of the accessibility choices: the sheet and glyphs of its cards, the
// side its deck, waste pile and sword row sit on, and the highlight of a playable card under the
// mouse.
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "model/CardGeometry.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "ui/Services.h"
#include "view/CardNode.h"

namespace {

// Above every table card (a free card has none lying on it) and below the header.
constexpr int kHoverZOrder = 300;

}  // namespace

void GameLayer::placeDeckAndWaste() {
    const mf::Size win = winSize();
    // Left-handed play mirrors the deck and the waste pile about the middle of the screen.
    const float side = store()->access().leftHanded ? -1.0f : 1.0f;
    deckPos = mf::Vec2(win.width / 2 - side * 134, 74);
    wastePos = mf::Vec2(win.width / 2 + side * 69, 76);
}

mf::Vec2 GameLayer::mirrored(const mf::Vec2& p) {
    if (!store()->access().leftHanded) {
        return p;
    }
    return {winSize().width - p.x, p.y};
}

void GameLayer::onAccessChanged() {
    for (mf::Node* child : getChildren()) {
        if (auto* card = dynamic_cast<CardNode*>(child)) {
            card->refreshLook();
        }
    }
    handsPending = store()->access().leftHanded != leftHanded;
}

void GameLayer::moveToHands() {
    // Cards still in flight land where they were sent: the move waits for a quiet board.
    if (!handsPending || isBusy()) {
        return;
    }
    handsPending = false;
    leftHanded = store()->access().leftHanded;
    placeDeckAndWaste();
    if (leftDeckPicture != nullptr) {
        leftDeckPicture->setPosition(deckPos);
    }
    if (rightDeckPicture != nullptr) {
        rightDeckPicture->setPosition(wastePos);
    }
    if (deckCountLabel != nullptr) {
        deckCountLabel->setPosition(deckPos + mf::Vec2(0, deckPictureSize.height / 2 + 14));
    }
    if (endButton != nullptr) {
        endButton->setPosition(deckPos);
    }
    for (size_t i = 0; i < deckCards.size(); ++i) {
        deckCards[i]->setPosition(getDeckCardPosi(int(i)));
    }
    for (CardNode* card : wasteCards) {
        card->setPosition(wastePos);
    }
    for (size_t i = 0; i < swordRow.size(); ++i) {
        if (swordRow[i] != selectedSword) {
            swordRow[i]->setPosition(swordSlotPosition(int(i)));
            swordRow[i]->setRotation(swordSlotRotation(int(i)));
        }
    }
    if (undoHint != nullptr) {
        undoHint->setPosition(wastePos + mf::Vec2(kCardWidth / 2 + 40, 0));
    }
}

CardNode* GameLayer::playableUnder(const mf::Vec2& at) const {
    for (const auto& [id, card] : floatCards) {
        if (isCovered(card) || card->isTurning() || !card->isFront()) {
            continue;
        }
        if (inRect(card->getPosition(), int(card->getRotation()), at, kCardWidth, kCardHeight,
                   kCardReach)) {
            return board.canPlay(refOf(card)) ? card : nullptr;
        }
    }
    return nullptr;
}

void GameLayer::showHover() {
    const std::optional<mf::Vec2>& at =
        mf::Director::getInstance()->getEventDispatcher()->hoverPoint();
    CardNode* card = nullptr;
    if (store()->access().showPlayable && at && !paused && !resultShown && !isBusy()) {
        card = playableUnder(*at);
    }
    if (card == nullptr) {
        if (hoverGlow != nullptr) {
            hoverGlow->setVisible(false);
        }
        return;
    }
    if (hoverGlow == nullptr) {
        hoverGlow = mf::Sprite::create("game/card_glow.png");
        hoverGlow->setName("playable_glow");
        addChild(hoverGlow, kHoverZOrder);
    }
    hoverGlow->setVisible(true);
    hoverGlow->setPosition(card->getPosition());
    hoverGlow->setRotation(card->getRotation());
}
