// The statistics after a sequence of headless runs of the real program on one data folder: a
// win played from the solver's moves, a loss (every card drawn, then END and no more cards), a
// give-up (one draw, then the pause panel's way to the map) and the win again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include <unistd.h>

#include "engine/storage/LocalStorage.h"
#include "solver/Deal.h"
#include "solver/Script.h"
#include "solver/Solver.h"
#include "tests/solver/LevelText.h"

namespace {

namespace fs = std::filesystem;

constexpr long long kClock = 1700000000;
constexpr int kLevel = 0;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StatsScript, WinsLossesAndGiveUpsAddUpAcrossRuns) {
    const solver::Deal deal = solver::LevelDealer(kLevel, levelText(kLevel)).deal(kClock);
    solver::Options fast;
    fast.bestScore = false;
    const solver::Result r = solver::solve(deal, fast);
    ASSERT_TRUE(r.known && r.stars >= 1);

    const fs::path tmp =
        fs::temp_directory_path() / ("moonfold_stats_script_" + std::to_string(long(::getpid())));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "data");
    const std::string win = solver::scriptFor(deal, r.moves, kLevel);
    // Every deck card drawn; END stands where the deck was, its dialog is closed with the back
    // key, which ends the level as it is.
    const std::string loss =
        solver::scriptFor(deal, std::vector<int>(deal.deck.size() - 1, 0), kLevel) +
        "tap 434 74\nwait 1.5\nkey escape\nwait 3\n";
    // One draw, then the pause panel: MAP, and LEAVE when it asks.
    const std::string giveUp =
        "wait 1.5\ntap 434 74\nwait 1\nkey escape\nwait 0.3\n"
        "tap 568 225\nwait 0.3\ntap 568 325\nwait 1\n";
    const std::string runs[] = {win, loss, giveUp, win};
    // After each run: games, wins and the streak.
    const int expected[][3] = {{1, 1, 1}, {2, 1, 0}, {3, 1, 0}, {4, 2, 1}};
    int firstWinCards = 0;
    rapidjson::Document d;
    for (size_t i = 0; i < std::size(runs); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        {
            // A sword found in a win is held into the next deal, which the solver's moves do
            // not know: each run starts with none.
            mf::LocalStorage store;
            ASSERT_TRUE(store.open((tmp / "data" / "data.db").string()));
            store.set("sword", "");
        }
        std::ofstream(tmp / "script.txt")
            << runs[i] << "state " << (tmp / "state.json").string() << "\n";
        const std::string command =
            std::string(MOONFOLD_BINARY_DIR) + "/moonfold --headless --frame 284x160 --script " +
            (tmp / "script.txt").string() + " --clock " + std::to_string(kClock) + " --level " +
            std::to_string(kLevel) + " --data-dir " + (tmp / "data").string() + " > " +
            (tmp / "log.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << readAll(tmp / "log.txt").substr(0, 2000);
        d.Parse(readAll(tmp / "state.json").c_str());
        ASSERT_TRUE(d.IsObject() && d.HasMember("stats"));
        EXPECT_EQ(d["stats"]["games"].GetInt(), expected[i][0]);
        EXPECT_EQ(d["stats"]["wins"].GetInt(), expected[i][1]);
        EXPECT_EQ(d["stats"]["streak"].GetInt(), expected[i][2]);
        if (i == 0) {
            firstWinCards = d["stats"]["cardsPlayed"].GetInt();
        }
    }

    const auto& s = d["stats"];
    EXPECT_EQ(s["winRate"].GetInt(), 50);
    EXPECT_EQ(s["bestStreak"].GetInt(), 1);
    EXPECT_EQ(s["goldSpent"].GetInt(), 0);
    EXPECT_GE(s["goldEarned"].GetInt(), 2) << "each win counts at least one coin";
    // The loss and the give-up only drew; the two wins played the same cards.
    EXPECT_GE(firstWinCards, int(deal.table.size()) - r.cardsLeft - 2);
    EXPECT_EQ(s["cardsPlayed"].GetInt(), 2 * firstWinCards);
    const auto& level = s["levels"]["0"];
    EXPECT_EQ(level["plays"].GetInt(), 4);
    EXPECT_EQ(level["wins"].GetInt(), 2);
    EXPECT_EQ(level["bestStars"].GetInt(), r.stars);
    EXPECT_EQ(level["fewestLeft"].GetInt(), r.cardsLeft);
    EXPECT_GT(level["bestScore"].GetInt(), 0);
    EXPECT_EQ(level["hints"].GetInt(), 0);
    fs::remove_all(tmp);
}

}  // namespace
