// The play screen's helps: the remove tool, the refresh tool and the five more deck cards.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Singleton.h"
#include "engine/base/TraceLog.h"
#include "engine/input/EventListener.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/script/StateDump.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "play/GameHeader.h"
#include "play/GameLayer.h"
#include "play/Rules.h"
#include "progress/UserData.h"
#include "ui/MusicManager.h"
#include "ui/Settings.h"
#include "view/CardNode.h"
#include "view/XpGameEffect.h"

namespace {

// The dimming layer of remove mode and the z-order that lifts the free cards above it.
constexpr int kDimTag = 411;
constexpr int kDimZ = 410;
constexpr int kLiftedZ = 412;
// The refresh sequence, so that a second refresh cannot start while one runs.
constexpr int kRefreshActionTag = 413;
constexpr int kBats = 5;

MusicManager* sound() {
    return mf::Singleton<MusicManager>::getInstance();
}

UserData* store() {
    return mf::Singleton<UserData>::getInstance();
}

mf::Size winSize() {
    return mf::Director::getInstance()->getWinSize();
}

// The shared random generator as a standard uniform random bit generator.
struct SharedRandom {
    using result_type = unsigned;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return RAND_MAX; }
    result_type operator()() const { return result_type(mf::random::next()); }
};

// The play screen in the running scene, or nullptr.
const GameLayer* runningGameLayer() {
    const mf::Scene* scene = mf::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return nullptr;
    }
    for (const mf::Node* child : scene->getChildren()) {
        if (const auto* layer = dynamic_cast<const GameLayer*>(child)) {
            return layer;
        }
    }
    return nullptr;
}

// "removeMode" in the state dump: whether the play screen that runs is in remove mode (false
// on every other screen).
const bool g_removeModeProvider = [] {
    mf::StateDump::addProvider("removeMode", [](mf::StateDump::Writer& w) {
        const GameLayer* layer = runningGameLayer();
        w.Bool(layer != nullptr && layer->isRemoveMode());
    });
    return true;
}();

}  // namespace

// --- the remove tool --------------------------------------------------------------------------

bool GameLayer::isRemoveMode() const {
    return getChildByTag(kDimTag) != nullptr ||
           (toolHeader != nullptr && toolHeader->getRemoveFlag());
}

void GameLayer::DeleteCard() {
    mf::TraceLog trace("GameLayer::DeleteCard");
    // Entering twice must not stack a second dimming layer that no exit would remove.
    if (getChildByTag(kDimTag) == nullptr) {
        const mf::Size win = winSize();
        mf::LayerColor* dim =
            mf::LayerColor::create(mf::Color4B{0, 0, 0, 150}, win.width, win.height);
        if (dim != nullptr) {
            addChild(dim, kDimZ, kDimTag);
        }
    }
    for (const auto& [id, card] : floatCards) {
        if (!isCovered(card)) {
            card->setLocalZOrder(kLiftedZ);
        }
    }
    if (toolHeader != nullptr) {
        toolHeader->setTouchEnabled(false);
    }
    if (settingButton != nullptr) {
        settingButton->setTouchEnabled(false);
    }
    if (leftDeckPicture != nullptr) {
        leftDeckPicture->setTouchEnabled(false);
    }
    if (rightDeckPicture != nullptr) {
        rightDeckPicture->setTouchEnabled(false);
    }
    // The end button lies under the dimming too: ending the level from it would leave remove
    // mode half-done.
    if (endButton != nullptr) {
        endButton->setTouchEnabled(false);
    }
}

void GameLayer::clearDelStatus() {
    mf::TraceLog trace("GameLayer::clearDelStatus");
    removeChildByTag(kDimTag, true);
    if (toolHeader != nullptr) {
        toolHeader->setRemoveFlag(false);
    }
    // Every card lifted above the dimming goes back, and so does every free card.
    for (const auto& [id, card] : floatCards) {
        if (card->getLocalZOrder() == kLiftedZ || !isCovered(card)) {
            card->setLocalZOrder(card->getCardInfo().id + 10);
        }
    }
    if (toolHeader != nullptr) {
        toolHeader->setTouchEnabled(true);
    }
    if (settingButton != nullptr) {
        settingButton->setTouchEnabled(true);
    }
    if (leftDeckPicture != nullptr) {
        leftDeckPicture->setTouchEnabled(true);
    }
    if (rightDeckPicture != nullptr) {
        rightDeckPicture->setTouchEnabled(true);
    }
    if (endButton != nullptr) {
        endButton->setTouchEnabled(true);
    }
}

// --- the refresh tool -------------------------------------------------------------------------

void GameLayer::RefreshCards() {
    mf::TraceLog trace("GameLayer::RefreshCards");
    if (getActionByTag(kRefreshActionTag) != nullptr) {
        mf::log("GameLayer::RefreshCards: a refresh is already running");
        return;
    }
    constexpr float kFlight = 0.8f;
    // The cards are in flight for the whole sequence; a tap on one would start a second
    // flight on the same card, so the table takes no touches until they are back.
    if (touchListener != nullptr) {
        touchListener->setEnabled(false);
    }
    auto flyOut = [this] {
        const mf::Size win = winSize();
        const mf::Vec2 away[4] = {mf::Vec2(win.width, 0), mf::Vec2(-win.width, 0),
                                  mf::Vec2(0, win.height), mf::Vec2(0, -win.height)};
        size_t k = 0;
        for (const auto& [id, card] : floatCards) {
            card->runAction(mf::EaseOut::create(mf::MoveBy::create(kFlight, away[k % 4]), 2.5f));
            ++k;
        }
        sound()->PlayUseWildCard();
    };
    auto flyIn = [this] {
        sound()->PlayCardsMove();
        const mf::Size win = winSize();
        for (const auto& [id, card] : floatCards) {
            const CardInfo& info = card->getCardInfo();
            card->runAction(mf::EaseIn::create(
                mf::MoveTo::create(kFlight, rules::tablePosition(info.x, info.y, win)), 2.5f));
        }
    };
    mf::Action* sequence = mf::Sequence::create(
        mf::CallFunc::create(flyOut), mf::DelayTime::create(1.0f),
        mf::CallFunc::create([this] { refreshCards(); }), mf::CallFunc::create(flyIn),
        mf::DelayTime::create(kFlight), mf::CallFunc::create([this] {
            if (touchListener != nullptr) {
                touchListener->setEnabled(true);
            }
        }));
    sequence->setTag(kRefreshActionTag);
    runAction(sequence);
    store()->DelRefresh();
}

void GameLayer::refreshCards() {
    mf::TraceLog trace("GameLayer::refreshCards");
    std::vector<CardNode*> shuffled;
    std::vector<std::pair<CardSuit, int>> faces;
    for (const auto& [id, card] : floatCards) {
        const CardInfo& info = card->getCardInfo();
        if (info.suit == SuitHammer || info.suit == SuitSword) {
            continue;
        }
        shuffled.push_back(card);
        faces.emplace_back(info.suit, info.number);
    }
    mf::random::seed(unsigned(mf::clock::nowSeconds()));
    std::shuffle(faces.begin(), faces.end(), SharedRandom{});
    for (size_t i = 0; i < shuffled.size(); ++i) {
        shuffled[i]->UpdateSuitNumber(faces[i].first, faces[i].second);
    }
    clearLog();
}

// --- five more cards --------------------------------------------------------------------------

void GameLayer::Add5MoreCard() {
    mf::TraceLog trace("GameLayer::Add5MoreCard");
    clearLog();
    sound()->PlayBatFly();
    pendingBatCards = kBats;
    if (endButton != nullptr) {
        endButton->setVisible(false);
    }
    const mf::Size win = winSize();
    for (int i = 0; i < kBats; ++i) {
        flyingBats += 1;
        const mf::Vec2 start(win.width * float(mf::random::fraction()), win.height + 200);
        XpGameEffect::FlyBat(
            this, start, getDeckCardPosi(i), float(i) * 0.3f, 2.5f, [this] { flyIn5MoreBatEnd(); },
            380);
    }
}

void GameLayer::flyIn5MoreBatEnd() {
    mf::TraceLog trace("GameLayer::flyIn5MoreBatEnd");
    sound()->PlayBatToCard();
    flyingBats -= 1;
    if (pendingBatCards < 1 || pendingBatCards > kBats) {
        mf::log("GameLayer::flyIn5MoreBatEnd: no card waits for this bat (%d)", pendingBatCards);
        return;
    }
    const mf::Vec2 p = getDeckCardPosi(kBats - pendingBatCards);
    if (mf::ParticleSystemQuad* smoke = mf::ParticleSystemQuad::create("effect/smoke.plist")) {
        smoke->setAutoRemoveOnFinish(true);
        smoke->setPosition(p);
        addChild(smoke, 380);
    }

    const double f1 = mf::random::fraction();
    const double f2 = mf::random::fraction();
    CardInfo info;
    info.suit = CardSuit(int(4 * f1));
    info.number = 1 + int(13 * f2);
    info.fromDeck = 1;
    if (pendingBatCards == 1) {
        // The last card to arrive is drawn first: it fits the first free table card.
        for (const auto& [id, card] : floatCards) {
            if (!isCovered(card)) {
                info.number = card->getCardInfo().number % 13 + 1;
                break;
            }
        }
    }
    if (CardNode* card = CardNode::create(info)) {
        card->SetFront(false);
        card->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
        card->setPosition(p);
        addChild(card, 150);
        deckCards.push_back(card);
    }
    pendingBatCards -= 1;
}
