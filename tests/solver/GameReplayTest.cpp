#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include <unistd.h>

#include "solver/Deal.h"
#include "solver/Script.h"
#include "solver/Solver.h"
#include "tests/solver/LevelText.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool carries(const solver::Deal& d, PropCardType prop) {
    for (const CardInfo& c : d.table) {
        if (c.prop == prop) {
            return true;
        }
    }
    return false;
}

// A level and clock to replay: a named level, or the first level whose deal carries `prop`.
struct Sample {
    const char* name;
    int level;
    PropCardType prop;
    long long clock;
};

void PrintTo(const Sample& s, std::ostream* os) {
    *os << s.name;
}

int levelOf(const Sample& s) {
    if (s.level >= 0) {
        return s.level;
    }
    for (int n = 0; n < 900; ++n) {
        if (carries(solver::LevelDealer(n, levelText(n)).deal(s.clock), s.prop)) {
            return n;
        }
    }
    return -1;
}

class GameReplay : public testing::TestWithParam<Sample> {};

// The solver's move list, played through the real program headless as a player would tap
// it, deals what the solver dealt and ends where the solver says: the same cards left and the
// same score. The samples hold every obstacle and a planted sword card.
TEST_P(GameReplay, TheSolversMovesEndInTheGameWhereTheSolverSays) {
    const Sample& s = GetParam();
    const int level = levelOf(s);
    ASSERT_GE(level, 0);
    SCOPED_TRACE("level " + std::to_string(level) + ", clock " + std::to_string(s.clock));
    const solver::Deal deal = solver::LevelDealer(level, levelText(level)).deal(s.clock);
    if (std::string(s.name) == "sword") {
        ASSERT_NE(deal.plantedSword, 0);
    }
    solver::Options fast;
    fast.bestScore = false;
    const solver::Result r = solver::solve(deal, fast);
    ASSERT_TRUE(r.known);

    const fs::path tmp =
        fs::temp_directory_path() /
        ("moonfold_solver_replay_" + std::string(s.name) + "_" + std::to_string(long(::getpid())));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "data");
    std::string script = solver::scriptFor(deal, r.moves, level, (tmp / "end.json").string());
    // The deal as the game laid it, once it has flown in.
    script.insert(script.find('\n', script.find("wait")) + 1,
                  "state " + (tmp / "start.json").string() + "\n");
    std::ofstream(tmp / "script.txt") << script;
    // A small 16:9 frame: the same design size, less to draw.
    const std::string command =
        std::string(MOONFOLD_BINARY_DIR) + "/moonfold --headless --frame 284x160 --script " +
        (tmp / "script.txt").string() + " --clock " + std::to_string(s.clock) + " --level " +
        std::to_string(level) + " --data-dir " + (tmp / "data").string() + " > " +
        (tmp / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readAll(tmp / "log.txt").substr(0, 2000);

    rapidjson::Document start, end;
    start.Parse(readAll(tmp / "start.json").c_str());
    end.Parse(readAll(tmp / "end.json").c_str());
    ASSERT_TRUE(start.IsObject() && start.HasMember("game"));
    ASSERT_TRUE(end.IsObject() && end.HasMember("game"));
    const auto& table = start["game"]["floatCards"].GetArray();
    ASSERT_EQ(table.Size(), deal.table.size());
    for (rapidjson::SizeType i = 0; i < table.Size(); ++i) {
        const CardInfo& c = deal.table[i];
        EXPECT_EQ(table[i]["id"].GetInt(), c.id);
        EXPECT_EQ(table[i]["suit"].GetInt(), int(c.suit)) << "card " << c.id;
        EXPECT_EQ(table[i]["number"].GetInt(), c.number) << "card " << c.id;
        EXPECT_EQ(table[i]["faceUp"].GetBool(), c.faceUp) << "card " << c.id;
    }
    EXPECT_EQ(int(end["game"]["floatCards"].Size()), r.cardsLeft);
    EXPECT_EQ(end["game"]["score"].GetInt(), r.score);
    fs::remove_all(tmp);
}

INSTANTIATE_TEST_SUITE_P(Samples, GameReplay,
                         testing::Values(Sample{"first", 0, PropNone, 1700000000},
                                         Sample{"sword", 3, PropNone, 1700000000},
                                         Sample{"ice", -1, PropIce, 1700000001},
                                         Sample{"ivy", -1, PropIvy, 1700000001},
                                         Sample{"rocks", -1, PropRocks, 1700000001},
                                         Sample{"rice", -1, PropRice, 1700000001}),
                         [](const testing::TestParamInfo<Sample>& i) { return i.param.name; });

}  // namespace
