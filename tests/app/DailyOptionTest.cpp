// `moonfold --daily YYYY-MM-DD`, run as the program: a date opens its deal on the play screen,
// whatever the seed and the clock, and anything else is refused as a bad option.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ReadFile.h"

namespace {

namespace fs = std::filesystem;

using mf::test::readAll;

class DailyOptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("moonfold_daily_" + std::to_string(long(::getpid())));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "script.txt")
            << "wait 2.5\nstate " << (dir / "state.json").string() << "\nquit\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program headless with `options` over a fresh data folder; the exit code.
    int run(const std::string& options) {
        fs::remove_all(dir / "data");
        fs::remove(dir / "state.json");
        const std::string command = "env TZ=UTC " + std::string(MOONFOLD_BINARY_DIR) +
                                    "/moonfold --headless --ads off --data-dir " +
                                    (dir / "data").string() + " " + options + " > " +
                                    (dir / "log.txt").string() + " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The deal on the table and in the deck of the dump's play screen, as text, and its date.
    std::string dealShown(std::string* date, int* par) {
        rapidjson::Document dump;
        dump.Parse(readAll(dir / "state.json").c_str());
        EXPECT_FALSE(dump.HasParseError()) << readAll(dir / "log.txt").substr(0, 2000);
        if (dump.HasParseError() || !dump.HasMember("game")) {
            return "";
        }
        const rapidjson::Value& game = dump["game"];
        EXPECT_TRUE(game["daily"].IsObject());
        if (!game["daily"].IsObject()) {
            return "";
        }
        *date = game["daily"]["date"].GetString();
        *par = game["daily"]["par"].GetInt();
        std::string deal;
        for (const char* pile : {"floatCards", "deckCards", "wasteCards"}) {
            deal += pile;
            for (const auto& c : game[pile].GetArray()) {
                deal += " " + std::to_string(c["id"].GetInt()) + ":" +
                        std::to_string(c["suit"].GetInt()) + "/" +
                        std::to_string(c["number"].GetInt()) + "/" +
                        std::to_string(c["prop"].GetInt());
            }
            deal += "\n";
        }
        return deal;
    }

    fs::path dir;
};

TEST_F(DailyOptionTest, TheSameDateDealsTheSameInTwoProcessesAndAnotherDateAnother) {
    const std::string script = " --script " + (dir / "script.txt").string();
    std::string date;
    int par = 0;
    ASSERT_EQ(run("--daily 2026-12-25 --seed 1 --clock 1700000000" + script), 0);
    const std::string first = dealShown(&date, &par);
    EXPECT_EQ(date, "2026-12-25");
    EXPECT_GT(par, 0);
    ASSERT_FALSE(first.empty());

    // Another seed and another clock: the date alone decides the deal.
    std::string againDate;
    int againPar = 0;
    ASSERT_EQ(run("--daily 2026-12-25 --seed 77 --clock 1800000000" + script), 0);
    EXPECT_EQ(dealShown(&againDate, &againPar), first);
    EXPECT_EQ(againPar, par);

    ASSERT_EQ(run("--daily 2026-12-26 --seed 1 --clock 1700000000" + script), 0);
    const std::string next = dealShown(&date, &par);
    EXPECT_EQ(date, "2026-12-26");
    EXPECT_NE(next, first);
}

TEST_F(DailyOptionTest, AnythingButADateIsABadOption) {
    for (const char* bad : {"2026-02-30", "2026-13-01", "26-12-25", "2026-12-25T00", "today",
                            "\"\"", "'2026-12-25;touch x'"}) {
        EXPECT_EQ(run(std::string("--daily ") + bad), 2) << bad;
        EXPECT_NE(readAll(dir / "log.txt").find("--daily"), std::string::npos) << bad;
        EXPECT_FALSE(fs::exists(dir / "data" / "data.db")) << bad;
    }
    EXPECT_FALSE(fs::exists("x"));
}

}  // namespace
