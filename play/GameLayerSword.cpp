// Swords (held in the store, played from the row as wild cards) and the hammer card.
#include <algorithm>

#include "board/Rules.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/base/TraceLog.h"
#include "engine/director/Director.h"
#include "engine/render/Sprite.h"
#include "model/CardGeometry.h"
#include "model/GameCfg.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "ui/MusicManager.h"
#include "ui/Services.h"
#include "view/CardNode.h"
#include "view/XpActions.h"

namespace {

// Moves a sword into slot `i` over 0.1 s (optionally rescaling it).
void toSlot(CardNode* sword, int i, bool rescale) {
    const mf::Vec2 p = GameLayer::swordSlotPosition(i);
    const float r = GameLayer::swordSlotRotation(i);
    if (rescale) {
        sword->runAction(mf::Spawn::create(mf::ScaleTo::create(0.1f, 0.9f),
                                           mf::MoveTo::create(0.1f, p),
                                           mf::RotateTo::create(0.1f, r)));
    } else {
        sword->runAction(
            mf::Spawn::create(mf::MoveTo::create(0.1f, p), mf::RotateTo::create(0.1f, r)));
    }
}

}  // namespace

namespace {

// The slot of the layout configuration that sword slot `i` takes. The left-handed row is the
// mirror image of the fan, taken from its other end, so that the lower swords still lie to the
// left under the higher ones and every corner index shows.
const GameCfg::SwordSlot& swordSlot(int i) {
    const int slot = std::clamp(i, 0, GameCfg::kSwordSlots - 1);
    return GameCfg::getInstance()->getSwordSlot(
        store()->access().leftHanded ? GameCfg::kSwordSlots - 1 - slot : slot);
}

}  // namespace

mf::Vec2 GameLayer::swordSlotPosition(int i) {
    const GameCfg::SwordSlot& s = swordSlot(i);
    if (!store()->access().leftHanded) {
        return {s.x, s.y};
    }
    // The mirrored fan keeps clear of the settings button in the bottom left corner (its right
    // edge is at 90): narrow screens would put the lowest swords under it.
    constexpr float kClearX = 90 + kCardWidth / 2 + 10;
    const mf::Vec2 lowest = mirrored({swordSlot(0).x, 0});
    return mirrored({s.x, s.y}) + mf::Vec2(std::max(0.0f, kClearX - lowest.x), 0);
}

float GameLayer::swordSlotRotation(int i) {
    // The mirrored fan leans the other way.
    const float r = swordSlot(i).rotation;
    return store()->access().leftHanded ? -r : r;
}

void GameLayer::initSword() {
    int k = 0;
    for (Board::CardRef ref : board.swordRow()) {
        CardNode* sword = makeView(ref);
        if (sword == nullptr) {
            continue;
        }
        const int n = sword->getCardInfo().number;
        swordRow.push_back(sword);
        mf::log("sword card number %d", n);
        sword->setPosition(wastePos.x + winSize().width / 2, 0);
        sword->runAction(
            flightOrFade(0.6f, swordSlotPosition(k),
                         mf::Sequence::create(
                             mf::MoveTo::create(0.3f, swordSlotPosition(6)),
                             mf::Spawn::create(mf::MoveTo::create(0.3f, swordSlotPosition(k)),
                                               mf::RotateTo::create(0.3f, swordSlotRotation(k))))));
        if (store()->access().reducedMotion) {
            // The sword fades in at its slot already turned, as the flight would leave it.
            sword->setRotation(swordSlotRotation(k));
        }
        addChild(sword, n + 100);
        ++k;
    }
}

int GameLayer::getSwordIdx(int number) const {
    std::vector<int> numbers;
    numbers.reserve(swordRow.size());
    for (CardNode* s : swordRow) {
        numbers.push_back(s->getCardInfo().number);
    }
    return rules::getSwordIdx(numbers, number);
}

void GameLayer::findSword(CardNode* card) {
    mf::TraceLog trace("GameLayer::findSword");
    const int number = card->getCardInfo().number;
    floatCards.erase(card->getCardInfo().id);
    reorderChild(card, number + 100);
    mf::BezierConfig path;
    path.endPosition = swordSlotPosition(number - 1);
    path.controlPoint1 = card->getPosition() + mf::Vec2(200, 50);
    path.controlPoint2 = mf::Vec2(winSize().width / 2 + 200, 0);
    joinLog(card);
    movingSwords += 1;
    card->runAction(mf::Sequence::create(
        mf::ScaleTo::create(0.1f, 1.1f),
        flightOrFade(
            0.5f, path.endPosition,
            mf::Spawn::create(mf::BezierTo::create(0.5f, path), mf::RotateBy::create(0.5f, 360))),
        mf::CallFuncN::create([this](mf::Node* n) { flySwordOver(n); })));
    sound()->PlaySwordfly();
}

void GameLayer::flySwordOver(mf::Node* node) {
    mf::TraceLog trace("GameLayer::flySwordOver");
    CardNode* card = dynamic_cast<CardNode*>(node);
    if (card == nullptr) {
        mf::log("CMainGameLayer::flyawaySword card is not a CCardSprite.");
        return;
    }
    movingSwords -= 1;
    const int number = card->getCardInfo().number;
    store()->AddSword(number);
    if (swordRow.empty()) {
        toSlot(card, 0, true);
        swordRow.push_back(card);
        return;
    }
    int i = getSwordIdx(number);
    if (i < 0) {
        // A number already held (planting skips held numbers, so only a damaged store gets
        // here): the card goes next to its twin so that it still has a place.
        i = 0;
        while (i < int(swordRow.size()) && swordRow[size_t(i)]->getCardInfo().number <= number) {
            ++i;
        }
    }
    for (int j = int(swordRow.size()) - 1; j >= i; --j) {
        toSlot(swordRow[size_t(j)], j + 1, true);
    }
    swordRow.insert(swordRow.begin() + i, card);
    toSlot(card, i, true);
}

void GameLayer::removeSwordCard(CardNode* card) {
    mf::TraceLog trace("GameLayer::removeSwordCard");
    store()->DelSword(card->getCardInfo().number);
    auto it = std::find(swordRow.begin(), swordRow.end(), card);
    if (it == swordRow.end()) {
        return;
    }
    const int b = int(it - swordRow.begin());
    for (int j = b + 1; j < int(swordRow.size()); ++j) {
        toSlot(swordRow[size_t(j)], j - 1, false);
    }
    swordRow.erase(swordRow.begin() + b);
}

bool GameLayer::selectSwordAt(const mf::Vec2& point) {
    for (int i = int(swordRow.size()) - 1; i >= 0; --i) {
        if (!inRect(swordSlotPosition(i), int(swordSlotRotation(i)), point, kCardWidth, kCardHeight,
                    kCardReach)) {
            continue;
        }
        CardNode* sword = swordRow[size_t(i)];
        mf::log("Touch Began sword %d", sword->getCardInfo().number);
        selectedSword = sword;
        sword->setPosition(swordSlotPosition(i) + mf::Vec2(0, 20));
        sword->setScale(1.2f);
        return true;
    }
    return false;
}

void GameLayer::slideSword(const mf::Vec2& point) {
    mf::log("select sword is not null");
    for (int i = int(swordRow.size()) - 1; i >= 0; --i) {
        if (!inRect(swordSlotPosition(i), int(swordSlotRotation(i)), point, kCardWidth, kCardHeight,
                    kCardReach)) {
            continue;
        }
        CardNode* sword = swordRow[size_t(i)];
        if (sword != selectedSword) {
            selectedSword->setScale(0.9f);
            selectedSword->setPosition(selectedSword->getPosition() - mf::Vec2(0, 20));
            selectedSword = sword;
            sword->setScale(1.2f);
            sword->setPosition(sword->getPosition() + mf::Vec2(0, 20));
        }
        mf::log("set select sword %d", sword->getCardInfo().number);
        return;
    }
    selectedSword->setScale(0.9f);
    selectedSword->setPosition(selectedSword->getPosition() - mf::Vec2(0, 20));
    mf::log("remove select sword %d", selectedSword->getCardInfo().number);
    selectedSword = nullptr;
}

void GameLayer::useSelectedSword() {
    CardNode* sword = selectedSword;
    selectedSword = nullptr;
    const int slot = int(std::find(swordRow.begin(), swordRow.end(), sword) - swordRow.begin());
    const Board::Events events = board.playSword(slot);
    sword->setScale(0.9f);
    if (events.empty()) {
        mf::log("GameLayer: sword %d cannot be played now", sword->getCardInfo().number);
        toSlot(sword, slot, false);
        return;
    }
    mf::log("use sword card %d", sword->getCardInfo().number);
    movingSwords += 1;
    sword->runAction(
        mf::Sequence::create(mf::MoveBy::create(0.1f, mf::Vec2(0, 100)),
                             mf::CallFuncN::create([this](mf::Node* n) { moveSwordCard(n); })));
    showEvents(events);
    sound()->PlayUseWildCard();
}

void GameLayer::moveSwordCard(mf::Node* node) {
    mf::TraceLog trace("GameLayer::moveSwordCard");
    CardNode* card = dynamic_cast<CardNode*>(node);
    if (card == nullptr) {
        mf::log("GameLayer::moveSwordCard card is not a CCardSprite");
        return;
    }
    removeSwordCard(card);
    reorderChild(card, int(wasteCards.size()) + 151);
    card->runAction(mf::RotateTo::create(0.5f, 0));
    mf::BezierConfig path;
    path.endPosition = wastePos;
    path.controlPoint1 = card->getPosition() + mf::Vec2(40, 150);
    path.controlPoint2 = mf::Vec2(winSize().width / 2 + 180, 100);
    card->runAction(mf::Sequence::create(
        flightOrFade(0.5f, wastePos, mf::BezierTo::create(0.5f, path)), mf::Place::create(wastePos),
        mf::CallFuncN::create([this](mf::Node* n) { moveSwordCardOver(n); })));
}

void GameLayer::moveSwordCardOver(mf::Node* node) {
    CardNode* card = dynamic_cast<CardNode*>(node);
    if (card == nullptr) {
        mf::log("GameLayer::moveSwordCard card is not a CCardSprite");
        return;
    }
    wasteCards.push_back(card);
    movingSwords -= 1;
    mf::log("GameLayer::moveSwordCardOver use sword card %d, over", card->getCardInfo().number);
    mf::log("GameStateTrack: move card %d, move sword %d, pop card %d, bat fly %d, hammer %d",
            movingCards, movingSwords, poppingCards, flyingBats, hammers);
}

void GameLayer::findHammer(CardNode* card, Board::Events smash) {
    mf::TraceLog trace("GameLayer::findHammer");
    floatCards.erase(card->getCardInfo().id);
    reorderChild(card, 400);
    // The hammer's half second on screen counts as a flight: until it has been smashed into
    // the rocks (and joined the undo entry of the move that found it) the screen is busy, so
    // that no undo or tap can come between the find and the release.
    hammers += 1;
    card->runAction(
        mf::Sequence::create(mf::ScaleBy::create(0.5f, 2), mf::FadeOut::create(0.2f),
                             mf::CallFuncN::create([this, smash = std::move(smash)](mf::Node* n) {
                                 smashRock(n, smash);
                             })));
    sound()->PlayFindHammer();
    mf::Sprite* banner = mf::Sprite::create("effect/hammer-found.png");
    banner->setPosition(winSize().width / 2, winSize().height / 2);
    addChild(banner, 400);
    banner->runAction(mf::Sequence::create(LwFadeInOutMoveScale::create(1.0f, mf::Vec2(0, 0), 1.2f),
                                           mf::RemoveSelf::create(true)));
}

void GameLayer::smashRock(mf::Node*, const Board::Events& smash) {
    mf::TraceLog trace("GameLayer::smashRock");
    hammers = std::max(0, hammers - 1);
    showEvents(smash);
}
