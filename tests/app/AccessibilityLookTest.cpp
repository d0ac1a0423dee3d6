// Each accessibility choice changes what the real program draws, where it should and nowhere
// it should not: the same script, seed and clock run with and without the choice, and the two
// screenshots are compared region by region.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/LocalStorage.h"
#include "tests/app/PictureFile.h"
#include "tests/support/ReadFile.h"

namespace {

namespace fs = std::filesystem;

using mf::test::readAll;

constexpr int kLevel = 31;  // a level with ivy on the table
constexpr int kWidth = 1136, kHeight = 640;

using Picture = mf::test::PictureFile;

std::optional<Picture> load(const fs::path& path) {
    return mf::test::loadPicture(path.string());
}

// A rectangle in design units (origin bottom left, y up), as the scripts give points.
struct Region {
    int x0, y0, x1, y1;
};

// The mean difference per colour channel of two pictures inside a region.
double difference(const Picture& a, const Picture& b, const Region& r) {
    double sum = 0;
    long n = 0;
    for (int y = r.y0; y < r.y1; ++y) {
        const int row = kHeight - 1 - y;
        for (int x = r.x0; x < r.x1; ++x) {
            for (int k = 0; k < 3; ++k) {
                sum += std::abs(int(a.at(x, row)[k]) - int(b.at(x, row)[k]));
                ++n;
            }
        }
    }
    return n == 0 ? 0 : sum / double(n);
}

class AccessibilityLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("moonfold_look_" + std::to_string(long(::getpid())));
        fs::remove_all(dir);
        fs::create_directories(dir);
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs level `kLevel` with the stored `choices` and `lines`, whose "screenshot" and "state"
    // lines name files in a folder of the run; returns that folder.
    fs::path run(const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& choices,
                 const std::vector<std::string>& lines) {
        const fs::path out = dir / name;
        fs::create_directories(out / "data");
        {
            mf::LocalStorage store;
            EXPECT_TRUE(store.open((out / "data" / "data.db").string()));
            for (const auto& [k, v] : choices) {
                store.set(k, v);
            }
            store.close();
        }
        std::ofstream script(out / "script.txt");
        for (const std::string& l : lines) {
            const size_t space = l.find(' ');
            const std::string word = l.substr(0, space);
            if (word == "screenshot" || word == "state") {
                script << word << " " << (out / l.substr(space + 1)).string() << "\n";
            } else {
                script << l << "\n";
            }
        }
        script.close();
        const std::string command =
            std::string(MOONFOLD_BINARY_DIR) +
            "/moonfold --headless --frame 1136x640 --seed 7"
            " --clock 1000 --ads off --level " +
            std::to_string(kLevel) + " --data-dir " + (out / "data").string() + " --script " +
            (out / "script.txt").string() + " > " + (out / "log.txt").string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << readAll(out / "log.txt").substr(0, 2000);
        return out;
    }

    fs::path dir;
};

TEST_F(AccessibilityLookTest, EachChoiceChangesTheRegionItShouldAndLeavesTheRest) {
    const Region table{150, 180, 990, 560};
    const Region bottom{300, 0, 840, 150};
    // Where a playable card lies: read from the plain run's dump.
    const fs::path plainRun = run("plain", {},
                                  {"wait 4", "screenshot still.png", "state still.json", "key d",
                                   "wait 0.15", "screenshot flight.png", "quit"});
    rapidjson::Document d;
    d.Parse(readAll(plainRun / "still.json").c_str());
    ASSERT_TRUE(d.IsObject() && d.HasMember("game"));
    const int top =
        d["game"]["wasteCards"].GetArray()[d["game"]["wasteCards"].Size() - 1]["number"].GetInt();
    std::optional<Region> playable;
    std::string hover;
    for (const auto& c : d["game"]["floatCards"].GetArray()) {
        const int n = c["number"].GetInt();
        const bool next = n % 13 + 1 == top || top % 13 + 1 == n;
        if (c["faceUp"].GetBool() && c["coveredBy"].Empty() && !c["overlay"].GetBool() && next) {
            const int x = int(c["x"].GetDouble()), y = int(c["y"].GetDouble());
            playable = Region{x - 48, y - 66, x + 48, y + 66};
            hover = "move " + std::to_string(x) + " " + std::to_string(y);
            break;
        }
    }
    ASSERT_TRUE(playable.has_value()) << "the level opens with a playable card";

    const std::vector<std::string> still = {"wait 4", hover, "wait 0.1", "screenshot still.png",
                                            "quit"};
    const std::vector<std::string> flight = {"wait 4", "key d", "wait 0.15",
                                             "screenshot flight.png", "quit"};
    const struct {
        const char* key;
        const char* value;
        bool inFlight;                // compared while a drawn card is on its way
        Region changes;               // must differ from the plain run
        std::optional<Region> stays;  // must be the same
    } cases[] = {
        {"fourColour", "1", false, table, std::nullopt},
        {"largeIndex", "1", false, table, std::nullopt},
        {"shapes", "1", false, table, bottom},
        {"leftHanded", "1", false, bottom, table},
        {"showPlayable", "1", false, *playable, bottom},
        {"reducedMotion", "1", true, bottom, table},
        {"animSpeed", "0.5", true, bottom, std::nullopt},  // its start banner still shows
        {"animSpeed", "2", true, bottom, table},
    };
    const std::optional<Picture> plainStill = load(run("hover", {}, still) / "still.png");
    const std::optional<Picture> plainFlight = load(plainRun / "flight.png");
    ASSERT_TRUE(plainStill && plainFlight);
    ASSERT_EQ(plainStill->w, kWidth);
    for (const auto& c : cases) {
        const std::string name = std::string(c.key) + "_" + c.value;
        SCOPED_TRACE(name);
        const fs::path out = run(name, {{c.key, c.value}}, c.inFlight ? flight : still);
        const std::optional<Picture> shot = load(out / (c.inFlight ? "flight.png" : "still.png"));
        ASSERT_TRUE(shot.has_value()) << readAll(out / "log.txt").substr(0, 2000);
        const Picture& plain = c.inFlight ? *plainFlight : *plainStill;
        // The runs draw alike to the last bit, so any difference is the choice's.
        EXPECT_GT(difference(*shot, plain, c.changes), 0.1);
        if (c.stays) {
            EXPECT_EQ(difference(*shot, plain, *c.stays), 0.0);
        }
    }
}

}  // namespace
