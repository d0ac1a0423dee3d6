#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/ReadFile.h"

namespace {

namespace fs = std::filesystem;

using mf::test::readAll;

std::string pretty(const rapidjson::Value& v) {
    rapidjson::StringBuffer b;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(b);
    w.SetMaxDecimalPlaces(3);
    v.Accept(w);
    return b.GetString();
}

// Plays a recorded script through the real program on a level of the asset pack, with the
// random generator and the clock pinned, and compares the play screen's state at the end with
// the stored one (MOONFOLD_UPDATE_GOLDEN=1 stores it anew).
TEST(ReplayTest, RecordedScriptEndsInTheStoredBoard) {
    const fs::path tmp =
        fs::temp_directory_path() / ("moonfold_replay_" + std::to_string(long(::getpid())));
    fs::create_directories(tmp / "data");
    const fs::path result = tmp / "state.json";
    std::string script = readAll(fs::path(MOONFOLD_SOURCE_DIR) / "tests/data/replay/level3.txt");
    ASSERT_FALSE(script.empty());
    script.replace(script.find("RESULT"), 6, result.string());
    std::ofstream(tmp / "script.txt") << script;

    const std::string command =
        std::string(MOONFOLD_BINARY_DIR) + "/moonfold --headless --script " +
        (tmp / "script.txt").string() + " --seed 7 --clock 1700000000 --level 3 --data-dir " +
        (tmp / "data").string() + " > " + (tmp / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readAll(tmp / "log.txt").substr(0, 2000);

    rapidjson::Document dump;
    dump.Parse(readAll(result).c_str());
    ASSERT_FALSE(dump.HasParseError());
    ASSERT_TRUE(dump.IsObject() && dump.HasMember("game"));
    const std::string actual = pretty(dump["game"]) + "\n";

    const fs::path golden = fs::path(MOONFOLD_SOURCE_DIR) / "tests/golden/replay_level3.json";
    if (std::getenv("MOONFOLD_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden) << actual;
    }
    EXPECT_EQ(actual, readAll(golden));

    // The same game, kept in replays/, played back by --replay headless on another clock: the
    // run lasts until the replay has played, and the board ends as the player left it.
    const fs::path kept = tmp / "data/replays/replay-00000000.json";
    ASSERT_TRUE(fs::exists(kept));
    std::ofstream(tmp / "watch.txt")
        << "wait 1\nstate " << (tmp / "replayed.json").string() << "\n";
    const std::string replay =
        std::string(MOONFOLD_BINARY_DIR) +
        "/moonfold --headless --frame 284x160 --seed 99 --clock 1600000000 --data-dir " +
        (tmp / "data2").string() + " --replay ";
    const std::string watch =
        " --script " + (tmp / "watch.txt").string() + " > " + (tmp / "log2.txt").string() + " 2>&1";
    ASSERT_EQ(std::system((replay + kept.string() + watch).c_str()), 0)
        << readAll(tmp / "log2.txt").substr(0, 2000);
    EXPECT_NE(readAll(tmp / "log2.txt").find("replay: level 4 played to its end"),
              std::string::npos);
    // The script's dump came after one second; the board at the end is in the store-free dump
    // of a second run whose script outlasts the replay.
    std::ofstream(tmp / "watch.txt")
        << "wait 8\nstate " << (tmp / "replayed.json").string() << "\n";
    ASSERT_EQ(std::system((replay + kept.string() + watch).c_str()), 0);
    rapidjson::Document replayed;
    replayed.Parse(readAll(tmp / "replayed.json").c_str());
    ASSERT_TRUE(replayed.IsObject() && replayed.HasMember("game"));
    dump["game"].RemoveMember("store");
    replayed["game"].RemoveMember("store");
    EXPECT_EQ(pretty(replayed["game"]), pretty(dump["game"]));

    // Once its level file is not the one it was recorded on, it is refused: exit code 4.
    std::string text = readAll(kept);
    text.replace(text.find("\"levelHash\":\"") + 13, 4, "0000");
    std::ofstream(tmp / "changed.json") << text;
    EXPECT_EQ(WEXITSTATUS(std::system((replay + (tmp / "changed.json").string() + watch).c_str())),
              4);
    EXPECT_NE(readAll(tmp / "log2.txt").find("has changed since it was recorded; not played"),
              std::string::npos);
    fs::remove_all(tmp);
}

}  // namespace
