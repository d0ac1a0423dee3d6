// A writer killed at random moments never loses a write that has returned, never leaves a key
// empty or half-written, and never leaves a damaged file.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/storage/LocalStorage.h"
#include "progress/LevelStorage.h"
#include "progress/UserData.h"

namespace {

constexpr int kKills = 200;
constexpr int kAppendedRecordsAtMost = 120;

int swordOf(int round) {
    return round % 13 + 1;
}

// One round of writes, the gold last: once "gold" holds k, every write of round k returned.
void writeRound(UserData& u, int k) {
    u.SetRemove(k);
    u.SetRefresh(k);
    u.AddSword(swordOf(k));
    u.DelSword(swordOf(k - 1));
    if (k % 3 == 0 && u.GetUnlockLevel() < kAppendedRecordsAtMost) {
        u.SetLevelData(u.GetUnlockLevel(), 2, k);  // a new record
    } else {
        u.SetLevelData(0, 3, k);  // a better score for level 0
    }
    u.SetScrollX(-k);
    u.SetGold(k);
}

// The child: rounds from the stored gold on, each reported on `fd` once it has returned.
[[noreturn]] void writer(const std::string& path, int fd) {
    mf::setLogToStderr(false);
    UserData u(path);
    for (int k = u._gold + 1;; ++k) {
        writeRound(u, k);
        if (write(fd, &k, sizeof k) != sizeof k) {
            _exit(3);
        }
    }
}

int toInt(const std::optional<std::string>& v) {
    return v ? std::stoi(*v) : -1;
}

int bestScore(const LevelStorage& records) {
    int best = -1;
    for (int level = 0; level < records.GetUnlockLevel(); ++level) {
        best = std::max(best, records.GetLevelData(level).score);
    }
    return best;
}

TEST(StoreCrash, AKilledWriterLosesNothingThatReturned) {
    char tmpl[] = "/tmp/mf-crash-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string path = dir + "/data.db";
    {
        mf::setLogToStderr(false);
        UserData u(path);
        u.AddSword(swordOf(-1));
        writeRound(u, 0);  // every key exists from here on
        mf::setLogToStderr(true);
    }

    const unsigned seed = unsigned(std::random_device{}());
    SCOPED_TRACE("kill timing seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 20000);  // from the open to many rounds in
    int previousGold = 0;
    int previousX = 0;
    int roundsSeen = 0;
    for (int run = 0; run < kKills; ++run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writer(path, fds[1]);
        }
        close(fds[1]);
        int reported = -1;  // the last round whose writes all returned
        if (run % 2 == 1) {
            // Every other kill falls among the writes however slow the machine: it waits for
            // a round to have returned first.
            int k = 0;
            if (read(fds[0], &k, sizeof k) == sizeof k) {
                reported = k;
                ++roundsSeen;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself, status " << status;
        for (int k; read(fds[0], &k, sizeof k) == sizeof k;) {
            reported = k;
            ++roundsSeen;
        }
        close(fds[0]);

        mf::LocalStorage store;
        ASSERT_TRUE(store.open(path)) << "run " << run;
        ASSERT_TRUE(store.keptAsidePath().empty()) << "run " << run;
        ASSERT_EQ(store.integrityCheck(), "ok") << "run " << run;
        const int g = toInt(store.get("gold"));
        ASSERT_GE(g, previousGold) << "run " << run << ": a stored gold was lost";
        ASSERT_GE(g, reported) << "run " << run << ": a reported round was lost";
        ASSERT_LE(g, std::max(previousGold, reported) + 1) << "run " << run;
        // Every other key holds round g's value or the next round's.
        for (const char* key : {"remove", "refresh"}) {
            const int v = toInt(store.get(key));
            ASSERT_TRUE(v == g || v == g + 1) << "run " << run << " " << key << " " << v;
        }
        // The scroll position is written from the background and may lag behind the rest, but
        // it is one that was written, and never an older one than the last run left.
        const int x = toInt(store.get("scrollx"));
        ASSERT_TRUE(x >= -(g + 1) && x <= previousX) << "run " << run << " scrollx " << x;
        previousX = x;
        const std::string a = std::to_string(swordOf(g)), b = std::to_string(swordOf(g + 1));
        const std::set<std::string> swords = {
            a, b, swordOf(g) < swordOf(g + 1) ? a + " " + b : b + " " + a};
        const std::string s = store.get("sword").value_or("(missing)");
        ASSERT_TRUE(swords.count(s)) << "run " << run << " sword \"" << s << "\"";
        const LevelStorage records(store.get("lvls").value_or(""));
        ASSERT_FALSE(records.fellBackToDefault()) << "run " << run;
        const int best = bestScore(records);
        ASSERT_TRUE(best == g || best == g + 1) << "run " << run << " best score " << best;
        previousGold = g;
    }
    std::printf("%d kills, %d rounds reported, gold %d\n", kKills, roundsSeen, previousGold);
    EXPECT_GE(roundsSeen, kKills / 2);  // the writer reported its rounds
    std::filesystem::remove_all(dir);
}

}  // namespace
