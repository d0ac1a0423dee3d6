// The game killed at random moments of play and of the result screen's gold count-up loses
// nothing it has shown or counted in the statistics, and leaves a sound store.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "engine/base/Log.h"
#include "engine/storage/LocalStorage.h"
#include "play/GameHeader.h"
#include "play/GameResultLayer.h"
#include "progress/LevelStorage.h"
#include "progress/Statistics.h"
#include "tests/play/ToolsFixture.h"

namespace {

constexpr int kKills = 100;
constexpr int kCoins = 20;  // each round's gold, counted up on the result screen

// What the game shows after a frame: gold counts the coins already counted up.
struct Report {
    int gold;
    int records;
    int games;  // statistics: games counted (from their first move)
    int wins;
    int goldEarned;
};

class GameKillChild : public mf::test::ToolsFixture {};

// The child of the test below (skipped when run on its own): plays level after level, each won
// with kCoins gold, reporting on the descriptor MOONFOLD_KILL_FD after every frame, until it is
// killed.
TEST_F(GameKillChild, PlaysUntilKilled) {
    const char* fdText = std::getenv("MOONFOLD_KILL_FD");
    if (fdText == nullptr) {
        GTEST_SKIP() << "run by GameKill.NothingShownIsLostAndTheStoreStaysSound";
    }
    mf::setLogToStderr(false);
    const int fd = std::atoi(fdText);
    auto report = [&] {
        const Statistics& s = store->GetStats();
        const Report r{store->_gold, store->GetUnlockLevel(), s.games, s.wins, s.goldEarned};
        if (write(fd, &r, sizeof r) != sizeof r) {
            _exit(3);
        }
    };
    for (;;) {
        const int level = std::min(store->GetUnlockLevel(), 800);
        writeLevel(level, rowLevel(1, 1));
        open(level);
        game->goldHeader->addGold(kCoins);
        setNumber(table(1), top()->getCardInfo().number % 13 + 1);
        tap(table(1)->getPosition());
        report();
        GameResultLayer* result = nullptr;
        for (int i = 0; i < 2000 && (result == nullptr || result->getGoldLeft() > 0); ++i) {
            frames(1);
            report();
            result = result != nullptr ? result : find<GameResultLayer>();
        }
        if (result == nullptr || result->getGoldLeft() > 0) {
            _exit(4);  // the level did not end as it should: the parent sees a plain exit
        }
        scene()->removeAllChildrenWithCleanup(true);
        frames(1);
    }
}

TEST(GameKill, NothingShownIsLostAndTheStoreStaysSound) {
    char tmpl[] = "/tmp/mf-kill-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::filesystem::create_directories(dir + "/level");
    const unsigned seed = unsigned(std::random_device{}());
    SCOPED_TRACE("kill seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Anywhere from the first frame of play to the end of the count-up (about 300 frames).
    std::uniform_int_distribution<int> reportsBeforeKill(0, 360);
    int records = 0;
    int frames = 0;
    for (int run = 0; run < kKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            setenv("MOONFOLD_KILL_FD", std::to_string(fds[1]).c_str(), 1);
            setenv("MOONFOLD_TOOLS_DIR", dir.c_str(), 1);
            std::freopen("/dev/null", "w", stdout);
            execl("/proc/self/exe", "child", "--gtest_filter=GameKillChild.PlaysUntilKilled",
                  static_cast<char*>(nullptr));
            _exit(5);
        }
        close(fds[1]);
        const int wanted = reportsBeforeKill(rng);
        Report last{-1, -1, -1, -1, -1};
        int seen = 0;
        for (Report r; seen < wanted && read(fds[0], &r, sizeof r) == sizeof r; ++seen) {
            last = r;
        }
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the game ended by itself, status " << status;
        // The child ran ahead of the reading: its last report is the last one in the pipe.
        for (Report r; read(fds[0], &r, sizeof r) == sizeof r; ++seen) {
            last = r;
        }
        close(fds[0]);
        frames += seen;

        mf::setLogToStderr(false);
        mf::LocalStorage stored;
        ASSERT_TRUE(stored.open(dir + "/data.db"));
        mf::setLogToStderr(true);
        ASSERT_TRUE(stored.keptAsidePath().empty());
        ASSERT_EQ(stored.integrityCheck(), "ok");
        const LevelStorage levels(stored.get("lvls").value_or(""));
        ASSERT_FALSE(levels.fellBackToDefault());
        ASSERT_GE(levels.GetUnlockLevel(), records) << "a level record was lost";
        records = levels.GetUnlockLevel();
        if (seen > 0) {
            const int gold = std::stoi(stored.get("gold").value_or("-1"));
            // The coin of the frame the kill fell in may be stored already, never one shown lost.
            ASSERT_GE(gold, last.gold) << "a coin shown was lost";
            ASSERT_LE(gold, last.gold + 1);
            ASSERT_GE(records, last.records) << "a record shown was lost";
            const Statistics stats(stored.get("stats").value_or(""));
            ASSERT_TRUE(stats.usable());
            ASSERT_GE(stats.games, last.games) << "a game counted was lost";
            ASSERT_GE(stats.wins, last.wins) << "a win counted was lost";
            ASSERT_GE(stats.goldEarned, last.goldEarned) << "gold earned was lost";
        }
    }
    std::printf("%d kills over %d frames of play, %d level records\n", kKills, frames, records);
    EXPECT_GT(records, 3);  // the kills fell across whole levels and their count-ups
    std::filesystem::remove_all(dir);
}

}  // namespace
