#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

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
    fs::remove_all(tmp);
}

}  // namespace
