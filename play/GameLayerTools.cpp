// The play screen's helps: the remove tool, the refresh tool and the five more deck cards.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "board/Rules.h"
#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Singleton.h"
#include "engine/base/TraceLog.h"
#include "engine/director/Director.h"
#include "engine/input/EventListener.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/LayerColor.h"
#include "engine/script/StateDump.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "play/GameHeader.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "ui/MusicManager.h"
#include "ui/Services.h"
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
    record(replay::StepKind::Remove, board.startRemove());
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
    record(replay::StepKind::Cancel, board.cancelRemove());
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

bool GameLayer::isRefreshing() const {
    return getActionByTag(kRefreshActionTag) != nullptr;
}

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
    if (!isReplaying()) {
        store()->DelRefresh();
    }
}

void GameLayer::refreshCards() {
    mf::TraceLog trace("GameLayer::refreshCards");
    // The shuffle is seeded with the clock second; a replay gives the second it was recorded at.
    const int64_t seed =
        refreshSeed >= 0 ? refreshSeed : int64_t(unsigned(mf::clock::nowSeconds()));
    refreshSeed = -1;
    mf::random::seed(unsigned(seed));
    const Board::Events events = board.refresh(SharedRandom{});
    record(replay::StepKind::Refresh, events, seed);
    for (const auto& [id, card] : floatCards) {
        const Board::Card& now = board.card(refOf(card));
        const CardInfo& shown = card->getCardInfo();
        if (now.suit != shown.suit || now.number != shown.number) {
            card->UpdateSuitNumber(now.suit, now.number);
        }
    }
    showEvents(events);
}

// --- five more cards --------------------------------------------------------------------------

void GameLayer::Add5MoreCard() {
    mf::TraceLog trace("GameLayer::Add5MoreCard");
    const Board::Events events = board.startFiveMore();
    record(replay::StepKind::FiveMore, events);
    if (events.empty()) {
        mf::log("GameLayer::Add5MoreCard: no more cards can come now");
        return;
    }
    showEvents(events);
    sound()->PlayBatFly();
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
    const int pending = board.pendingBatCards();
    if (pending < 1 || pending > kBats) {
        mf::log("GameLayer::flyIn5MoreBatEnd: no card waits for this bat (%d)", pending);
        return;
    }
    const mf::Vec2 p = getDeckCardPosi(kBats - pending);
    if (mf::ParticleSystemQuad* smoke = mf::ParticleSystemQuad::create("effect/smoke.plist")) {
        smoke->setAutoRemoveOnFinish(true);
        smoke->setPosition(p);
        addChild(smoke, 380);
    }
    // The card's face comes from two draws; a replay gives the ones it recorded.
    double suitDraw = mf::random::fraction();
    double numberDraw = mf::random::fraction();
    if (playback) {
        const replay::Step* step =
            playbackStep < playback->steps.size() ? &playback->steps[playbackStep] : nullptr;
        if (step == nullptr || step->kind != replay::StepKind::Bat) {
            endPlayback("a card of five more arrives where the replay has none");
            return;
        }
        ++playbackStep;
        suitDraw = replay::intToDraw(step->a);
        numberDraw = replay::intToDraw(step->b);
    }
    const Board::Events arrived = board.addBatCard(suitDraw, numberDraw);
    record(replay::StepKind::Bat, arrived, replay::drawToInt(suitDraw),
           replay::drawToInt(numberDraw));
    for (const Board::Event& e : arrived) {
        if (CardNode* card = makeView(e.card)) {
            card->SetFront(false);
            card->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
            card->setPosition(p);
            addChild(card, 150);
            deckCards.push_back(card);
        }
    }
}
