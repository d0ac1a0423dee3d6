// The program as a desktop window: the design size follows a resized frame as it does at start,
// and every clean exit leaves the whole progress in data.db, with nothing left in its log.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/storage/LocalStorage.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("moonfold_window_" + std::to_string(long(::getpid())) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the built program headless on `script` ("DIR" in it names the test's folder).
    void run(std::string script, const std::string& options = "") {
        for (size_t at = script.find("DIR"); at != std::string::npos; at = script.find("DIR")) {
            script.replace(at, 3, dir.string());
        }
        std::ofstream(dir / "script.txt") << script;
        const std::string command =
            std::string(MOONFOLD_BINARY_DIR) + "/moonfold --headless --script " +
            (dir / "script.txt").string() + " --data-dir " + (dir / "data").string() + " " +
            options + " > " + (dir / "log.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << readAll(dir / "log.txt").substr(0, 3000);
    }

    rapidjson::Document dump(const std::string& name) {
        rapidjson::Document d;
        d.Parse(readAll(dir / name).c_str());
        EXPECT_TRUE(d.IsObject()) << name;
        return d;
    }

    fs::path dir;
};

// The position of the first node called `name` in the dump's tree, as "x y".
std::string placeOf(const rapidjson::Value& node, const std::string& name) {
    if (node.HasMember("name") && node["name"].IsString() && node["name"].GetString() == name) {
        return std::to_string(node["x"].GetDouble()) + " " + std::to_string(node["y"].GetDouble());
    }
    if (node.HasMember("children") && node["children"].IsArray()) {
        for (const auto& c : node["children"].GetArray()) {
            std::string p = placeOf(c, name);
            if (!p.empty()) {
                return p;
            }
        }
    }
    return "";
}

TEST_F(DesktopWindowTest, AResizedWindowLaysOutLikeOneStartedAtThatSize) {
    // For each shape: the welcome screen resized into it, and the same screen started in it.
    for (const char* frame : {"1386x640", "1024x768", "1136x640"}) {
        SCOPED_TRACE(frame);
        run(std::string("wait 1\nresize 1024x768\nwait 0.5\nresize ") + frame +
            "\nwait 3\nstate DIR/resized.json\n");
        run("wait 3.5\nstate DIR/started.json\n", std::string("--frame ") + frame);
        const rapidjson::Document resized = dump("resized.json");
        const rapidjson::Document started = dump("started.json");
        ASSERT_TRUE(resized.IsObject() && started.IsObject());
        EXPECT_STREQ(resized["scene"].GetString(), "WelcomeScene");
        const std::string play = placeOf(started["tree"], "btn_play");
        ASSERT_FALSE(play.empty());
        EXPECT_EQ(placeOf(resized["tree"], "btn_play"), play);
    }
}

TEST_F(DesktopWindowTest, ALevelInPlayIsNotRebuiltByAResize) {
    // A tap plays a card first, so that the board differs from a fresh deal.
    run("wait 3\ntap 568 70\nwait 2\nstate DIR/before.json\nresize 1386x640\nwait 0.5\n"
        "state DIR/after.json\n",
        "--level 0 --seed 3 --clock 1700000000");
    const rapidjson::Document before = dump("before.json");
    const rapidjson::Document after = dump("after.json");
    ASSERT_TRUE(before.HasMember("game") && after.HasMember("game"));
    EXPECT_STREQ(after["scene"].GetString(), "GameLayer");
    EXPECT_TRUE(before["game"] == after["game"]);
    EXPECT_TRUE(before["tree"] == after["tree"]);
}

TEST_F(DesktopWindowTest, ACleanExitLeavesAllProgressInDataDbAlone) {
    // The map's scroll position is written on the map; the exits: the script's end, and the
    // back key twice on the welcome screen (the exit dialog, then leaving), as a player does.
    struct Exit {
        const char* name;
        const char* last;
    };
    for (const Exit& e : {Exit{"quit", "quit\n"}, Exit{"back key",
                                                       "key back\nwait 1\nkey back\n"
                                                       "wait 5\n"}}) {
        SCOPED_TRACE(e.name);
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        run(std::string("wait 3\ntap 568 140\nwait 3\nstate DIR/map.json\nkey back\nwait 2\n") +
            e.last);
        EXPECT_STREQ(dump("map.json")["scene"].GetString(), "LevelSelect");
        std::error_code ec;
        EXPECT_FALSE(fs::exists(dir / "data/data.db-wal", ec) &&
                     fs::file_size(dir / "data/data.db-wal", ec) > 0);
        // data.db copied alone, as a backup would take it.
        fs::create_directories(dir / "copy");
        fs::copy_file(dir / "data/data.db", dir / "copy/data.db",
                      fs::copy_options::overwrite_existing);
        mf::LocalStorage copy;
        ASSERT_TRUE(copy.open((dir / "copy/data.db").string()));
        EXPECT_TRUE(copy.get("scrollx").has_value());
        copy.close();
        fs::remove_all(dir / "copy");
    }
}

}  // namespace
