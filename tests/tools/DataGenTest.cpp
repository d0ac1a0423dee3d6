/*
 * Parses the pack's JSON files and checks their values directly, without a running game. Reading
 * goes through load, which reports a missing or broken file yet still hands back an object, and
 * str, which turns an absent field into a fallback. The table of parts feeds two tests: one looks
 * each part up by parent, name and kind, the other walks the nodes of the same layouts for the
 * pictures, fonts and text keys they name. The remaining tests cover timelines, both language
 * files, the smoke effect and the spacing of the map buttons.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Checks the layouts, texts, particle and map files of the asset pack as the game reads them.
namespace {

// The build supplies this folder through a macro; the names used in the tests are relative to it.
const std::filesystem::path kPack = MOONFOLD_TEST_ASSETS;

// A file that cannot be opened gives an empty string rather than an error, and load relies on that
// to tell a missing file from a malformed one.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream is(p, std::ios::binary);
    std::stringstream ss;
    ss << is.rdbuf();
    return ss.str();
}

// Parses a file of the pack; fails the test (and answers an empty document) when it cannot.
rapidjson::Document load(const std::string& name) {
    rapidjson::Document doc;
    const std::string text = readFile(kPack / name);
    doc.Parse(text.c_str(), text.size());
    // These are EXPECTs because ASSERT needs a function returning void. The test is marked failed
    // but carries on with whatever load returns.
    EXPECT_FALSE(text.empty()) << name << " is missing";
    EXPECT_FALSE(doc.HasParseError()) << name << " is not JSON";
    if (doc.HasParseError() || !doc.IsObject()) {
        // FindMember and HasMember may only be called on an object, so a failed parse or a
        // top-level array is replaced by an empty object that callers can still query.
        doc.SetObject();
    }
    return doc;
}

// A missing key and a value that is not a string both give the fallback, so callers can treat
// optional fields as empty text. The value passed in must itself be an object.
std::string str(const rapidjson::Value& v, const char* key, const char* fallback = "") {
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsString() ? it->value.GetString() : fallback;
}

// Depth-first search by name under `node`, as the game finds the parts of a layout.
const rapidjson::Value* find(const rapidjson::Value& node, const std::string& name) {
    // The node itself is not compared, only what lies below it. A node without a children array
    // ends this branch of the search.
    auto kids = node.FindMember("children");
    if (kids == node.MemberEnd() || !kids->value.IsArray()) {
        return nullptr;
    }
    for (const auto& c : kids->value.GetArray()) {
        // A child is compared before its own descendants, and the first match wins, so a name used
        // twice is found only at its first place. The pointer returned points into the document
        // and is valid only while that document lives.
        if (str(c, "name") == name) {
            return &c;
        }
        if (const rapidjson::Value* deeper = find(c, name)) {
            return deeper;
        }
    }
    return nullptr;
}

// Visits the node itself first and then its children in file order, so a call on the root covers
// the whole layout, root included.
void eachNode(const rapidjson::Value& node, const std::function<void(const rapidjson::Value&)>& f) {
    f(node);
    auto kids = node.FindMember("children");
    if (kids != node.MemberEnd() && kids->value.IsArray()) {
        for (const auto& c : kids->value.GetArray()) {
            eachNode(c, f);
        }
    }
}

// One row of the lookup table. The parent matters where a name repeats within a layout:
// header_left.csb has a txt under btn_refresh and another under check_remove, and a search from
// the root would reach only one of them.
struct Part {
    const char* file;
    const char* parent;  // "" for the root; the part must lie under the named node
    const char* name;
    const char* kind;  // "" for any kind
};

// The parts each screen looks up by name, with the kind it uses them as.
const Part kParts[] = {
    {"login/logo.csb", "", "bat", ""},
    {"login/logo.csb", "", "solitaire", ""},
    {"login/logo.csb", "", "card_right", ""},
    {"login/logo.csb", "", "card_left", ""},
    {"login/logo.csb", "", "zorve_4", ""},
    {"login/exit.csb", "", "bk", ""},
    {"login/exit.csb", "", "btn_no", "Button"},
    {"login/exit.csb", "", "btn_yes", "Button"},
    {"map/rate.csb", "", "bk", ""},
    {"map/rate.csb", "", "btn_cancel", "Button"},
    {"map/rate.csb", "", "btn_rate", "Button"},
    {"game/header_score.csb", "", "bk", ""},
    {"game/header_score.csb", "", "txt", "Text"},
    {"game/header_right.csb", "", "bk", ""},
    {"game/header_right.csb", "", "txt", "Text"},
    {"game/header_left.csb", "", "bk", ""},
    {"game/header_left.csb", "", "btn_refresh", "Button"},
    {"game/header_left.csb", "btn_refresh", "txt", "Text"},
    {"game/header_left.csb", "", "check_remove", "CheckBox"},
    {"game/header_left.csb", "check_remove", "txt", "Text"},
    {"common/gold.csb", "", "bk", ""},
    {"common/gold.csb", "", "txt_num", "Text"},
    {"game/more_card.csb", "", "bk", ""},
    {"game/more_card.csb", "", "title", "Text"},
    {"game/more_card.csb", "", "card_num", "Text"},
    {"game/more_card.csb", "", "coin_num", "Text"},
    {"game/more_card.csb", "", "btn_cancel", "Button"},
    {"game/more_card.csb", "", "btn_continue", "Button"},
    {"game/more_card.csb", "btn_continue", "txt_start", "Text"},
    {"game/more_card.csb", "", "btn_ad", "Button"},
    {"game/game_result.csb", "", "bk", ""},
    {"game/game_result.csb", "", "btn_cancel", "Button"},
    {"game/game_result.csb", "", "btn_end", "Button"},
    {"game/game_result.csb", "btn_end", "txt_end", "Text"},
    {"game/game_result.csb", "", "txt_title", "Text"},
    {"game/game_result.csb", "", "star_1", "ImageView"},
    {"game/game_result.csb", "", "star_2", "ImageView"},
    {"game/game_result.csb", "", "star_3", "ImageView"},
    {"game/game_result.csb", "", "txt_fail", "Text"},
    {"game/game_result.csb", "", "num_success", "TextAtlas"},
    {"game/game_result.csb", "", "num_fail", "TextAtlas"},
    {"map/map_item.csb", "", "map_icon", ""},
    {"map/map_item.csb", "", "level_lock", "Text"},
    {"map/map_item.csb", "", "level_unlock", "Text"},
    {"map/map_item.csb", "", "level_action", "Text"},
    {"map/map_item.csb", "", "lock", ""},
    {"map/map_item.csb", "", "star_0", ""},
    {"map/map_item.csb", "", "star_1", ""},
    {"map/map_item.csb", "", "star_2", ""},
    {"map/map_item.csb", "", "star_3", ""},
    {"map/prepare.csb", "", "bk", ""},
    {"map/prepare.csb", "", "btn_cancel", "Button"},
    {"map/prepare.csb", "", "btn_continue", "Button"},
    {"map/prepare.csb", "", "txt_title", "Text"},
    {"map/prepare.csb", "", "txt_score", "Text"},
    {"map/prepare.csb", "", "star_1", "ImageView"},
    {"map/prepare.csb", "", "star_2", "ImageView"},
    {"map/prepare.csb", "", "star_3", "ImageView"},
    {"map/unlock.csb", "", "bk", ""},
    {"map/unlock.csb", "", "title", "Text"},
    {"map/unlock.csb", "", "coin_num", "Text"},
    {"map/unlock.csb", "", "txt_start", "Text"},
    {"map/unlock.csb", "", "btn_cancel", "Button"},
    {"map/unlock.csb", "", "btn_continue", "Button"},
    {"common/setting.csb", "", "btns", ""},
    {"common/setting.csb", "btns", "check_sound", "CheckBox"},
    {"common/setting.csb", "btns", "check_music", "CheckBox"},
    {"common/setting.csb", "btns", "btn_home", "Button"},
};

// Each row loads its layout again, so rows do not depend on one another's order. A missing part
// stops the test at once, since nothing could be read from it, while a wrong kind is recorded and
// the next row still runs.
TEST(Layouts, HoldEveryNamedPartOfItsKind) {
    for (const Part& p : kParts) {
        const rapidjson::Document doc = load(p.file);
        ASSERT_EQ(str(doc, "format"), "moonfold-layout-1") << p.file;
        ASSERT_TRUE(doc.HasMember("root")) << p.file;
        const rapidjson::Value* parent = &doc["root"];
        // An empty parent leaves the search starting at the root; otherwise the named node is
        // found first and only its descendants are searched.
        if (*p.parent) {
            parent = find(doc["root"], p.parent);
            ASSERT_NE(parent, nullptr) << p.file << ": no " << p.parent;
        }
        const rapidjson::Value* part = find(*parent, p.name);
        ASSERT_NE(part, nullptr) << p.file << ": no " << p.name;
        if (*p.kind) {
            // A node that states no kind counts as Node, so it fails any row that asks for a
            // specific kind such as Button.
            EXPECT_EQ(str(*part, "kind", "Node"), p.kind) << p.file << ": " << p.name;
        }
    }
}

// Every picture and font a layout names is in the pack (as a file or a frame of the card sheet),
// and every text key is in both localization files.
TEST(Layouts, NameOnlyPicturesFontsAndTextsOfThePack) {
    const rapidjson::Document en = load("configs/lang-en.json");
    const rapidjson::Document ch = load("configs/lang-ch.json");
    const rapidjson::Document sheet = load("cards.plist");
    // A picture may be a file of its own or a frame inside the card sheet, so either place is
    // enough. The sheet is parsed as JSON in spite of its plist ending.
    auto inPack = [&](const std::string& pic) {
        return std::filesystem::exists(kPack / pic) ||
               (sheet.HasMember("frames") && sheet["frames"].HasMember(pic.c_str()));
    };
    // The table has many rows for one layout; the set reduces them so that each file is loaded and
    // walked once.
    std::set<std::string> files;
    for (const Part& p : kParts) {
        files.insert(p.file);
    }
    for (const std::string& file : files) {
        const rapidjson::Document doc = load(file);
        eachNode(doc["root"], [&](const rapidjson::Value& n) {
            for (const char* key : {"image", "pressed", "disabled", "checked", "font"}) {
                const std::string pic = str(n, key);
                // These fields are optional: str gives empty text for an absent one, and only
                // names that are present are looked up.
                if (!pic.empty()) {
                    EXPECT_TRUE(inPack(pic)) << file << ": " << pic;
                }
            }
            if (n.HasMember("atlas")) {
                const std::string pic = str(n["atlas"], "image");
                EXPECT_TRUE(inPack(pic)) << file << ": " << pic;
            }
            const std::string key = str(n, "textKey");
            if (!key.empty()) {
                EXPECT_TRUE(en.HasMember(key.c_str())) << file << ": " << key;
                EXPECT_TRUE(ch.HasMember(key.c_str())) << file << ": " << key;
                // The text stored in the layout must equal the English entry for its key, so
                // changing one means changing the other.
                EXPECT_EQ(str(en, key.c_str()), str(n, "text")) << file << ": " << key;
            }
        });
    }
}

// The frame of a timeline's track value at `frame` (keys are exact at their frames).
const rapidjson::Value* keyAt(const rapidjson::Value& track, int frame) {
    // Only a key placed exactly on the frame counts; nothing is interpolated between keys, and
    // null means that the track has no key there.
    for (const auto& k : track["keys"].GetArray()) {
        if (k["frame"].GetInt() == frame) {
            return &k["value"];
        }
    }
    return nullptr;
}

TEST(Layouts, MapButtonUnlockStartsAtFrameZeroAndBounces) {
    const rapidjson::Document doc = load("map/map_item.csb");
    ASSERT_TRUE(doc.HasMember("timeline"));
    const auto& t = doc["timeline"];
    const int duration = t["duration"].GetInt();
    // Tracks whether the event was seen at all, because the frame checks inside the loop would
    // pass unnoticed if no event bore that name.
    bool bounce = false;
    for (const auto& e : t["events"].GetArray()) {
        if (str(e, "name") == "bounce") {
            bounce = true;
            EXPECT_GT(e["frame"].GetInt(), 0);
            EXPECT_LE(e["frame"].GetInt(), duration);
        }
    }
    EXPECT_TRUE(bounce);
    ASSERT_GT(t["tracks"].Size(), 0u);
    for (const auto& tr : t["tracks"].GetArray()) {
        const std::string node = str(tr, "node");
        // A track may leave its node name empty, but a name that is given must be found below the
        // root.
        EXPECT_TRUE(node.empty() || find(doc["root"], node)) << node;
        // Stopped at frame 0, the button must look as if nothing played.
        EXPECT_NE(keyAt(tr, 0), nullptr) << node << " " << str(tr, "property");
    }
}

TEST(Layouts, HintPointerLoopsWithoutAJump) {
    const rapidjson::Document doc = load("map/hintpointer.csb");
    ASSERT_TRUE(doc.HasMember("timeline"));
    const auto& t = doc["timeline"];
    const int duration = t["duration"].GetInt();
    ASSERT_GT(duration, 0);
    ASSERT_GT(t["tracks"].Size(), 0u);
    // For a loop without a jump, each track needs a key on frame 0 and one on the last frame,
    // holding equal values. The null check must come first, as both pointers are dereferenced
    // right after it.
    for (const auto& tr : t["tracks"].GetArray()) {
        const rapidjson::Value* first = keyAt(tr, 0);
        const rapidjson::Value* last = keyAt(tr, duration);
        ASSERT_TRUE(first && last) << str(tr, "node") << " " << str(tr, "property");
        EXPECT_TRUE(*first == *last) << str(tr, "node") << " " << str(tr, "property");
    }
}

TEST(Texts, BothLanguagesHoldTheSameKeysAndFormats) {
    const rapidjson::Document en = load("configs/lang-en.json");
    const rapidjson::Document ch = load("configs/lang-ch.json");
    ASSERT_GT(en.MemberCount(), 0u);
    // Equal counts, together with the loop below finding each English key in the other file, leave
    // no room for an extra key on either side.
    EXPECT_EQ(en.MemberCount(), ch.MemberCount());
    auto formats = [](const std::string& s) {
        std::string f;
        // Collects each percent sign with the character after it, in order: "%d CARDS LEFT" gives
        // "%d". Stepping on by two keeps the second sign of "%%" from starting a pair of its own.
        for (size_t i = s.find('%'); i != std::string::npos; i = s.find('%', i + 2)) {
            f += s.substr(i, 2);
        }
        return f;
    };
    for (const auto& m : en.GetObject()) {
        const char* key = m.name.GetString();
        ASSERT_TRUE(m.value.IsString()) << key;
        ASSERT_TRUE(ch.HasMember(key) && ch[key].IsString()) << key;
        EXPECT_STRNE(ch[key].GetString(), "") << key;
        // Order counts as well as number, since printf-style arguments are matched to their
        // directives by position.
        EXPECT_EQ(formats(m.value.GetString()), formats(ch[key].GetString())) << key;
    }
    // The words the game writes itself.
    EXPECT_EQ(str(en, "pass_pre_level"), "PASS PRE LEVEL PLEASE");
    EXPECT_EQ(str(en, "cards_left_title"), "%d CARDS LEFT");
    EXPECT_EQ(str(en, "cards_left_suffix"), " CARDS LEFT");
}

TEST(Particles, SmokeIsAShortPuffOfThePack) {
    const rapidjson::Document doc = load("effect/smoke.plist");
    EXPECT_EQ(str(doc, "format"), "moonfold-particle-1");
    EXPECT_TRUE(std::filesystem::exists(kPack / str(doc, "texture"))) << str(doc, "texture");
    // Fixes the exact particle count, so a change to the effect's size in the pack has to be made
    // here too.
    EXPECT_EQ(doc["maxParticles"].GetInt(), 150);
    // Its users remove the system once it has finished, so it must finish.
    EXPECT_GT(doc["duration"].GetDouble(), 0);
    EXPECT_TRUE(doc["additive"].GetBool());
}

// The map pages as the level map lays them: page i of kind i mod 10 at x = i * 1136.
TEST(Map, ButtonsFollowOnePathClearOfEachOtherAndTheCorners) {
    const rapidjson::Document doc = load("map/map.json");
    struct Button {
        double x, y;
    };
    std::vector<std::vector<Button>> kinds;
    for (int k = 1; k <= 10; ++k) {
        const std::string key = "map" + std::to_string(k);
        ASSERT_TRUE(doc.HasMember(key.c_str()) && doc[key.c_str()].IsArray()) << key;
        std::vector<Button> b;
        for (const auto& p : doc[key.c_str()].GetArray()) {
            b.push_back({p["x"].GetDouble(), p["y"].GetDouble()});
        }
        ASSERT_GE(b.size(), 8u) << key;
        // Keeps the first eight buttons of a kind; the checks below rely on this number when they
        // work out a button's page as i / 8.
        b.resize(8);
        kinds.push_back(b);
    }
    // Two rounds of the ten kinds, so every join between kinds is seen.
    std::vector<Button> path;
    // Page 0 takes map1, page 9 map10 and page 10 map1 again, which gives 160 buttons in one
    // shared coordinate space.
    for (int page = 0; page < 20; ++page) {
        for (const Button& b : kinds[static_cast<size_t>(page % 10)]) {
            path.push_back({page * 1136 + b.x, b.y});
        }
    }
    constexpr double kButton = 100;  // the button face and its star badge below
    for (size_t i = 0; i < path.size(); ++i) {
        const Button& b = path[i];
        // The settings button (bottom left, up to 100 high) and the gold label (top left, from
        // 82 below the top) stay fixed while the map scrolls under them.
        EXPECT_GE(b.y - kButton / 2 - 20, 100) << "button " << i << " under the settings button";
        // With the check above, this holds y between 170 and 446: 170 - 50 - 20 = 100 at the
        // bottom, and 446 + 50 + 62 = 558 = 640 - 82 at the top.
        EXPECT_LE(b.y + kButton / 2 + 62, 640 - 82)
            << "button " << i << " (its hint) under the gold label";
        // Subtracting the page's left edge gives x within the page: button 17 is on page 2, whose
        // edge is 2272, so a path x of 2400 becomes 128. The allowed range is 50 to 1086.
        EXPECT_GE(b.x - (i / 8) * 1136.0, kButton / 2) << "button " << i << " off its page";
        EXPECT_LE(b.x - (i / 8) * 1136.0, 1136 - kButton / 2) << "button " << i << " off its page";
        // Starting at i + 1 tests each pair once, including pairs on neighbouring pages. A gap of
        // 100 along either axis is enough: 60 across and 100 up passes, 60 across and 99 up fails.
        for (size_t j = i + 1; j < path.size(); ++j) {
            const bool apart =
                std::fabs(path[j].x - b.x) >= kButton || std::fabs(path[j].y - b.y) >= kButton;
            EXPECT_TRUE(apart) << "buttons " << i << " and " << j << " overlap";
        }
        // The last button has no successor, so both step checks are skipped for it.
        if (i + 1 < path.size()) {
            // The next level is the next step along the path, also across a page boundary.
            const double step = std::hypot(path[i + 1].x - b.x, path[i + 1].y - b.y);
            EXPECT_LE(step, 260) << "the path breaks after button " << i;
            // Strictly greater, so a step straight up or down fails as well as one to the left.
            EXPECT_GT(path[i + 1].x, b.x) << "the path turns back after button " << i;
        }
    }
}

}  // namespace
