/*
 * Checks that a recorded game can be played back to the same board. The fixture drives a live play
 * screen with seeded random inputs, waiting between them until the screen takes input again, then
 * copies the recording and a dump of the final state. A second screen is built from that recording
 * alone, under another clock and seed, and its dump must match the first. The other test puts a
 * step that cannot fit at the front of a recording and expects playback to stop there with a set
 * exit code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include <unistd.h>

#include "board/Replay.h"
#include "engine/base/Clock.h"
#include "engine/base/Json.h"
#include "engine/base/Random.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "model/GameCfg.h"
#include "play/GameHeader.h"
#include "play/GameLayer.h"
#include "progress/ReplayStore.h"
#include "progress/UserData.h"
#include "tests/play/SceneFlowStandIn.h"
#include "tests/support/EngineFixture.h"
#include "view/CardNode.h"

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test programs running at the same time out of each other's
// files. The static is filled on the first call, so later calls return the same path.
const std::string& tempDir() {
    static const std::string dir = [] {
        const fs::path p = fs::temp_directory_path() /
                           ("moonfold_replay_record_" + std::to_string(long(::getpid())));
        fs::create_directories(p);
        return p.string();
    }();
    return dir;
}

// Games played at random on levels of the asset pack, recorded, and played back through a
// second play screen.
class ReplayRecordTest : public mf::test::EngineFixture {
protected:
    void SetUp() override {
        mf::FileUtils* files = mf::FileUtils::getInstance();
        files->setSearchPaths({MOONFOLD_TEST_ASSETS});
        files->setWritablePath(tempDir());
        EngineFixture::SetUp();
        skipLeakCheck();
        mf::test::installPlaySceneFlow();
        GameCfg::getInstance()->initSwordPos();
        // Starts each test with no kept replays, since the random-games test counts the files at
        // its end.
        fs::remove_all(fs::path(tempDir()) / "replays");
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // Unpins the clock so that one test's fixed time does not carry over into the next.
        mf::clock::pin(std::nullopt);
    }

    // Runs frames until the screen would take a player's input again.
    void waitIdle(GameLayer* g, bool forUndo) {
        for (int i = 0; i < 2000; ++i) {
            // An undo also waits for flying points and coins, because it takes back amounts that
            // must have arrived first. Other inputs may overlap those flights.
            const bool busy = g->movingCards > 0 || g->movingSwords > 0 || g->poppingCards > 0 ||
                              g->flyingBats > 0 || g->isRefreshing() ||
                              (forUndo && (g->flyingScores > 0 || g->flyingGold > 0)) ||
                              std::any_of(g->floatCards.begin(), g->floatCards.end(),
                                          [](const auto& c) { return c.second->isTurning(); });
            if (!busy) {
                return;
            }
            frames(1);
        }
        // This failure does not stop the test: the caller goes on with its next input.
        ADD_FAILURE() << "the screen stays busy";
    }

    // Runs frames until every flight, turn, point and coin has landed, and a little more.
    void settle(GameLayer* g) {
        // Unlike waitIdle, running out of frames here reports nothing; the 30 extra frames run
        // either way.
        for (int i = 0; i < 3000; ++i) {
            const bool quiet = g->movingCards == 0 && g->movingSwords == 0 &&
                               g->poppingCards == 0 && g->flyingBats == 0 && !g->isRefreshing() &&
                               g->flyingScores == 0 && g->flyingGold == 0 &&
                               std::none_of(g->floatCards.begin(), g->floatCards.end(),
                                            [](const auto& c) { return c.second->isTurning(); });
            if (quiet) {
                break;
            }
            frames(1);
        }
        frames(30);
    }

    // Plays `count` random inputs of every kind a player has, then gives up if the level goes on.
    void playAtRandom(GameLayer* g, unsigned seed, int count) {
        // A generator of its own, apart from the game's, so choosing inputs uses up none of the
        // game's random numbers. The same seed gives the same raw draws.
        std::mt19937 pick(seed);
        for (int n = 0; n < count && !g->getBoard().hasEnded(); ++n) {
            const Board& b = g->getBoard();
            // A roll whose condition fails falls through to the next branch that accepts it. With
            // nothing to undo, a roll of 5 switches remove mode instead; a roll of 12 in remove
            // mode ends up as an ordinary move.
            const int roll = int(pick() % 100);
            if (roll < 8 && b.canUndo()) {
                waitIdle(g, true);
                g->undo();
            } else if (roll < 11) {
                // A second such roll during remove mode cancels it, so both entering and leaving
                // get exercised.
                if (b.removeMode()) {
                    g->clearDelStatus();
                } else {
                    g->getToolHeader()->setRemoveFlag(true);
                    g->DeleteCard();
                }
            } else if (roll < 13 && !b.removeMode()) {
                g->RefreshCards();
            } else if (roll < 16 && b.deck().empty() && !b.removeMode()) {
                g->Add5MoreCard();
            } else {
                std::vector<Board::Move> moves = b.legalMoves();
                // In remove mode the uncovered table cards are added without asking whether their
                // numbers match.
                if (b.removeMode()) {
                    for (Board::CardRef c : b.table()) {
                        if (!b.isCovered(c)) {
                            moves.push_back({Board::Move::PlayTable, c});
                        }
                    }
                }
                // Also guards the modulo below, which would divide by zero on an empty list.
                if (moves.empty()) {
                    break;
                }
                const Board::Move m = moves[pick() % moves.size()];
                if (m.kind == Board::Move::PlayTable) {
                    g->clickCard(g->viewOf(m.card));
                } else if (m.kind == Board::Move::Draw) {
                    g->popDeckCard(false);
                } else {
                    const auto& row = b.swordRow();
                    // The board names the sword by card reference while the screen holds views, so
                    // the slot index links them. This relies on both rows having the same order.
                    const auto slot = std::find(row.begin(), row.end(), m.card) - row.begin();
                    g->selectedSword = g->swordRow.at(size_t(slot));
                    g->useSelectedSword();
                }
            }
            waitIdle(g, false);
            // Waits 0 to 19 more frames, so inputs come at uneven times and sometimes while points
            // are still flying.
            frames(int(pick() % 20));
        }
        waitIdle(g, false);
        // Reached when the inputs run out or no move is left; the recording must be ended before
        // it can be compared.
        if (!g->getBoard().hasEnded()) {
            frames(120);
            g->ShowGameScore();
        }
        settle(g);
    }

    // The play screen's section of the state dump, without the store (a replay leaves it be).
    static std::string gameDump(const GameLayer* g) {
        rapidjson::Document d;
        EXPECT_TRUE(mf::json::parse(g->dumpState(), d));
        d.RemoveMember("store");
        std::string out;
        mf::json::write(d, out);
        return out;
    }
};

TEST_F(ReplayRecordTest, TwentySeededRandomGamesReplayToTheSameBoard) {
    std::set<replay::StepKind> kinds;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Level indexes are zero-based while file names start at 1: seed 9 gives 63 % 60 = 3,
        // which is level_a_4.json. As 7 and 60 share no factor, the 20 seeds pick 20 different
        // levels.
        const int level = int(seed * 7 % 60);
        mf::clock::pin(1700000000 + seed);
        mf::random::seed(seed);
        GameLayer* played = GameLayer::create(level);
        ASSERT_NE(played, nullptr);
        scene()->addChild(played);
        frames(90);
        playAtRandom(played, seed, 70);
        const std::string expected = gameDump(played);
        // A copy, because the screen that made it is removed before the replay starts.
        const replay::Replay recorded = played->getRecording();
        ASSERT_TRUE(recorded.ended);
        EXPECT_EQ(replay::check(recorded,
                                mf::FileUtils::getInstance()->getStringFromFile(
                                    "level/level_a_" + std::to_string(level + 1) + ".json"),
                                mf::Director::getInstance()->getWinSize()),
                  "");
        played->removeFromParentAndCleanup(true);
        for (const replay::Step& s : recorded.steps) {
            kinds.insert(s.kind);
        }

        // Another clock and generator: the replay depends on neither.
        mf::clock::pin(1600000000);
        mf::random::seed(seed + 1000);
        GameLayer* replayed = GameLayer::createReplay(recorded, 4.0f);
        ASSERT_NE(replayed, nullptr);
        scene()->addChild(replayed);
        for (int i = 0; i < 60000 && !replayed->isPlaybackDone(); ++i) {
            frames(1);
        }
        ASSERT_TRUE(replayed->isPlaybackDone())
            << "step " << replayed->playbackStep << " of " << recorded.steps.size();
        // A step that did not fit would have set another exit code, even though playback also
        // counts as done then.
        EXPECT_EQ(mf::Director::getInstance()->exitCode(), 0);
        settle(replayed);
        EXPECT_EQ(gameDump(replayed), expected);
        replayed->removeFromParentAndCleanup(true);
        frames(1);
    }
    // The games went through every kind of input but the arrivals' own steps being checked.
    for (replay::StepKind k :
         {replay::StepKind::Play, replay::StepKind::Draw, replay::StepKind::Undo,
          replay::StepKind::Remove, replay::StepKind::Refresh, replay::StepKind::GiveUp}) {
        EXPECT_EQ(kinds.count(k), 1u) << "no game used step kind " << int(k);
    }
    // Each game was kept when its screen ended.
    replay::Writer::shared().wait();
    // Forty screens ran but 20 files are expected: playing a replay must not store it again.
    EXPECT_EQ(replay::Store().files().size(), 20u);
}

// A replay whose steps no longer fit the board stops at the first that does not, says so, and
// plays nothing after it.
TEST_F(ReplayRecordTest, AStepThatDoesNotFitStopsThePlayback) {
    mf::clock::pin(1700000000);
    mf::random::seed(3);
    GameLayer* played = GameLayer::create(3);
    ASSERT_NE(played, nullptr);
    scene()->addChild(played);
    frames(90);
    played->popDeckCard(false);
    waitIdle(played, false);
    replay::Replay r = played->getRecording();
    played->removeFromParentAndCleanup(true);
    // The one step is the draw made above; the card laid by the deal is not recorded as a step.
    ASSERT_EQ(r.steps.size(), 1u);
    // Right after the deal there is nothing to undo, so the very first step cannot fit.
    r.steps.insert(r.steps.begin(), {replay::StepKind::Undo});
    r.steps.push_back({replay::StepKind::Draw});

    // The exit code lives in the shared director, so it is cleared first to make sure the value
    // checked below comes from this playback.
    mf::Director::getInstance()->setExitCode(0);
    GameLayer* replayed = GameLayer::createReplay(r, 1.0f);
    ASSERT_NE(replayed, nullptr);
    scene()->addChild(replayed);
    for (int i = 0; i < 2000 && !replayed->isPlaybackDone(); ++i) {
        frames(1);
    }
    EXPECT_TRUE(replayed->isPlaybackDone());
    EXPECT_EQ(mf::Director::getInstance()->exitCode(), replay::kUnfitExitCode);
    // Gives wrongly continued steps time to show. Had the two draws after the undo been played,
    // the waste pile would hold 3 cards instead of 1.
    frames(300);
    EXPECT_EQ(replayed->getBoard().waste().size(), 1u);  // only the card the deal laid
    // Resets the shared code, which would otherwise fail a later test expecting 0.
    mf::Director::getInstance()->setExitCode(0);
    replayed->removeFromParentAndCleanup(true);
}

}  // namespace
