// The play screen's replays: recording every input that changed the board, keeping the record
// when the level ends or the screen is left, and playing a record back through the same moves.
#include <memory>
#include <string>
#include <utility>

#include "board/Replay.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "model/GameCfg.h"
#include "play/GameHeader.h"
#include "play/GameLayer.h"
#include "progress/ReplayStore.h"
#include "solver/HintService.h"
#include "ui/SceneFlow.h"
#include "ui/Toast.h"
#include "view/CardNode.h"

namespace {

// Seconds between two steps of a replay, at normal speed, so that each can be followed.
constexpr float kStepGap = 0.35f;
// Seconds before the first step: the deal flies in and the first card is laid.
constexpr float kStartGap = 1.2f;
// Above every view of the play screen and below the result screen: takes every touch while a
// replay plays.
constexpr int kBlockerZ = 450;

}  // namespace

mf::Scene* GameLayer::replayScene(const replay::Replay& r, float speed) {
    mf::Scene* s = mf::Scene::create();
    s->setName("GameLayer");
    if (GameLayer* layer = createReplay(r, speed)) {
        s->addChild(layer);
    }
    return s;
}

GameLayer* GameLayer::createReplay(const replay::Replay& r, float speed) {
    return mf::createRefWith<GameLayer>(&GameLayer::initReplay, r, speed);
}

bool GameLayer::initReplay(const replay::Replay& r, float speed) {
    playback = std::make_shared<const replay::Replay>(r);
    playbackSpeed = speed > 0 ? speed : 1;
    playbackWait = kStartGap;
    if (!init(r.levelIndex)) {
        return false;
    }
    // The player watches: no touch reaches the cards, the deck, the tools or the settings.
    mf::Node* blocker = mf::Node::create();
    addChild(blocker, kBlockerZ);
    auto* listener = mf::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](mf::Touch*) { return true; };
    mf::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, blocker);
    return true;
}

void GameLayer::startRecording(const std::vector<CardInfo>& table) {
    recording.levelIndex = levelIndex;
    recording.swordCard = replay::plantedSword(board, table);
    recording.steps.clear();
    if (playback && recording.swordCard != playback->swordCard) {
        endPlayback("the level deals another sword card than the replay's");
    }
}

void GameLayer::record(replay::StepKind kind, const Board::Events& events, int64_t a, int64_t b) {
    // A refused input changed nothing; a replay records nothing of its own.
    if (events.empty() || playback) {
        return;
    }
    if (recording.steps.size() >= replay::kMaxSteps) {
        // Nothing is written: a cut replay would not fit.
        if (!recordingSaved) {
            mf::log("replays: level %d has more steps than a replay holds; not kept",
                    levelIndex + 1);
            recordingSaved = true;
        }
        return;
    }
    recording.steps.push_back({kind, a, b});
}

void GameLayer::saveRecording() {
    if (recordingSaved || playback || dailyPlay || recording.steps.empty() || !board.isPlayable()) {
        return;
    }
    recordingSaved = true;
    recording.ended = board.hasEnded();
    recording.result = board.result();
    // Written on the writer's thread: the frame that ends the game does not wait for the disk.
    replay::Writer::shared().save(replay::Store(), recording);
}

void GameLayer::advancePlayback(float dt) {
    if (!playback || playbackDone || paused) {
        return;
    }
    if (resultShown) {
        endPlayback("");
        return;
    }
    playbackWait -= dt;
    // A step is played as a player could: once every flight has landed and no card is turning
    // (a tap on a turning card is refused, and its turn would end where it began).
    bool idle = movingCards == 0 && movingSwords == 0 && poppingCards == 0 && flyingBats == 0 &&
                hammers == 0 && !isRefreshing();
    for (const auto& [id, card] : floatCards) {
        idle = idle && !card->isTurning();
    }
    if (playbackWait > 0 || !idle) {
        return;
    }
    if (playbackStep >= playback->steps.size()) {
        // A game won on its last card shows the result by itself once the points have landed;
        // one that ended with cards left shows it now, as its player did; any other ends here.
        if (!board.hasEnded()) {
            endPlayback("");
        } else if (board.cardsLeft() != 0) {
            ShowGameScore();
        }
        return;
    }
    const replay::Step& step = playback->steps[playbackStep];
    // Undo waits for the points and coins of the play it takes back.
    if (step.kind == replay::StepKind::Undo && (flyingScores > 0 || flyingGold > 0)) {
        return;
    }
    ++playbackStep;
    playbackWait = kStepGap;
    if (!playStep(step)) {
        endPlayback("step " + std::to_string(playbackStep) + " (" + replay::describe(step) +
                    ") does not fit the level");
    }
}

bool GameLayer::playStep(const replay::Step& step) {
    using K = replay::StepKind;
    switch (step.kind) {
        case K::Play: {
            const Board::CardRef ref = board.tableCard(int(step.a));
            CardNode* card = viewOf(ref);
            if (card == nullptr || !board.canPlay(ref)) {
                return false;
            }
            clickCard(card);
            return true;
        }
        case K::Draw:
            if (!board.canDraw()) {
                return false;
            }
            popDeckCard(false);
            return true;
        case K::Undo:
            if (!board.canUndo()) {
                return false;
            }
            undo();
            return true;
        case K::Sword: {
            const int slot = int(step.a);
            if (!board.canPlaySword(slot) || slot >= int(swordRow.size())) {
                return false;
            }
            selectedSword = swordRow[size_t(slot)];
            useSelectedSword();
            return true;
        }
        case K::Remove:
            if (toolHeader != nullptr) {
                toolHeader->setRemoveFlag(true);
            }
            DeleteCard();
            return board.removeMode();
        case K::Cancel:
            if (!board.removeMode()) {
                return false;
            }
            clearDelStatus();
            return true;
        case K::Refresh:
            if (board.hasEnded() || board.tableCount() == 0) {
                return false;
            }
            refreshSeed = step.a;
            RefreshCards();
            return true;
        case K::FiveMore:
            Add5MoreCard();
            return board.pendingBatCards() > 0;
        case K::Bat:
            // The cards of five more come with their bats, which take their steps.
            return false;
        case K::GiveUp:
            if (board.hasEnded()) {
                return false;
            }
            ShowGameScore();
            return true;
    }
    return false;
}

void GameLayer::endPlayback(const std::string& failure) {
    if (playbackDone) {
        return;
    }
    playbackDone = true;
    mf::Director* director = mf::Director::getInstance();
    director->holdRun(false);
    if (failure.empty()) {
        mf::log("replay: level %d played to its end", levelIndex + 1);
        return;
    }
    mf::log("replay: level %d: %s; the replay stops", levelIndex + 1, failure.c_str());
    director->setExitCode(replay::kUnfitExitCode);
    ToastNode::ShowToast(
        GameCfg::getInstance()->getText("replay_unfit", "This replay no longer fits its level"));
}
