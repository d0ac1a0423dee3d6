// Every asset name the game's code asks for must be in the pack. The names are read from the
// code itself (string literals naming pack files), so a picture, sound, layout or font added
// to the code but not to the generator fails here, by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <rapidjson/document.h>

namespace fs = std::filesystem;

namespace {

const fs::path kPack = MOONFOLD_TEST_ASSETS;
const fs::path kSource = MOONFOLD_SOURCE_DIR;

// String literals that name a pack file: a relative path with a known ending and no printf
// directive (names built at run time are checked by the generator tests).
std::set<std::string> namesInCode() {
    static const std::regex literal(
        R"re("([A-Za-z0-9_][A-Za-z0-9_./-]*\.(png|mp3|csb|plist|fnt|ttf|json))")re");
    std::set<std::string> names;
    for (const char* dir : {"app", "model", "play", "view", "progress", "levelmap", "ui"}) {
        if (!fs::exists(kSource / dir)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(kSource / dir)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") {
                continue;
            }
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it) {
                names.insert((*it)[1].str());
            }
        }
    }
    return names;
}

// Frames registered by the card sheet; a name may be a frame rather than a file.
std::set<std::string> sheetFrames() {
    std::ifstream in(kPack / "cards.plist");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    std::set<std::string> frames;
    if (doc.IsObject() && doc.HasMember("frames") && doc["frames"].IsObject()) {
        for (auto it = doc["frames"].MemberBegin(); it != doc["frames"].MemberEnd(); ++it) {
            frames.insert(it->name.GetString());
        }
    }
    return frames;
}

TEST(AssetNames, EveryNameInTheCodeIsInThePack) {
    ASSERT_TRUE(fs::exists(kPack / ".complete")) << "no complete asset pack at " << kPack;
    const std::set<std::string> names = namesInCode();
    ASSERT_GT(names.size(), 50u) << "the scan found too few names to be trusted";
    const std::set<std::string> frames = sheetFrames();
    std::string missing;
    for (const std::string& name : names) {
        if (!fs::is_regular_file(kPack / name) && frames.count(name) == 0) {
            missing += " " + name;
        }
    }
    EXPECT_TRUE(missing.empty()) << "asked for by the code but not in the pack:" << missing;
}

TEST(AssetNames, NamesBuiltAtRunTimeAreInThePack) {
    const std::set<std::string> frames = sheetFrames();
    std::string missing;
    auto need = [&](const std::string& name) {
        if (!fs::is_regular_file(kPack / name) && frames.count(name) == 0) {
            missing += " " + name;
        }
    };
    char name[64];
    for (int i = 1; i <= 900; ++i) {
        std::snprintf(name, sizeof name, "level/level_a_%d.json", i);
        need(name);
    }
    for (int i = 0; i <= 10; ++i) {
        need("sound/background" + std::to_string(i) + ".mp3");
    }
    for (int i = 1; i <= 5; ++i) {
        need("sound/s" + std::to_string(i) + ".mp3");
    }
    for (int i = 1; i <= 52; ++i) {
        std::snprintf(name, sizeof name, "allCards_%02d.png", i);
        need(name);
    }
    for (int i = 1; i <= 13; ++i) {
        need("sword-" + std::to_string(i) + ".png");
    }
    for (int i = 1; i <= 8; ++i) {
        need("effect/bat/bat" + std::to_string(i) + ".png");
    }
    for (int i = 0; i <= 7; ++i) {
        std::snprintf(name, sizeof name, "effect/lightning/%03d.png", i);
        need(name);
    }
    const struct {
        const char* base;
        int variants;
    } bursts[] = {{"effect/stone-particle", 2}, {"effect/ice-particle", 4},
                  {"effect/snow-", 3},          {"effect/leave-", 4},
                  {"effect/rice-particle", 4},  {"effect/red_snow_particle", 2}};
    for (const auto& b : bursts) {
        for (int k = 1; k <= b.variants; ++k) {
            need(std::string(b.base) + std::to_string(k) + ".png");
        }
    }
    EXPECT_TRUE(missing.empty()) << "missing from the pack:" << missing;
}

}  // namespace
