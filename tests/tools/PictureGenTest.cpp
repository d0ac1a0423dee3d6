// Runs the picture generator into a scratch folder and checks what the game relies on: the card
// sheet and its frames, the sizes the game fixes, obstacle strips that build up to the whole
// obstacle, map slices that join seamlessly in any order, a bitmap font whose glyphs lie on its
// page, the font copies, and the same bytes on every run.

#include <cairo.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/assetgen/Generators.h"

namespace {

namespace fs = std::filesystem;

// Reads the raw bytes, so that text and pictures can both be compared exactly. A missing file
// comes back as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns a cairo surface and is movable but not copyable, because of the unique_ptr. The deleter is
// a function pointer, so it has to be given even for the null start value.
struct Png {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{
        nullptr, cairo_surface_destroy};
    int width = 0, height = 0;
    bool ok() const { return surface != nullptr && width > 0; }
    // Gives one pixel as a 32-bit word with alpha in the top byte and blue in the lowest. The
    // coordinates must lie inside the picture. The stride counts bytes and may include padding, so
    // the row offset is added before the cast to 32-bit pixels.
    std::uint32_t at(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
    }
};

Png load(const fs::path& p) {
    Png png;
    cairo_surface_t* s = cairo_image_surface_create_from_png(p.c_str());
    // On failure cairo returns an error surface rather than null, so the status has to be asked.
    // The caller then gets a Png with no surface and size 0, for which ok() is false.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return png;
    }
    png.surface.reset(s);
    png.width = cairo_image_surface_get_width(s);
    png.height = cairo_image_surface_get_height(s);
    return png;
}

// Share of the rectangle's pixels whose alpha is above `alpha`.
double coverage(const Png& png, int x0, int y0, int w, int h, unsigned alpha = 128) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            n += (png.at(x, y) >> 24) > alpha ? 1 : 0;
        }
    }
    return static_cast<double>(n) / (w * h);
}

// Mean difference per channel between column xa of a and column xb of b.
double columnDiff(const Png& a, int xa, const Png& b, int xb) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y) {
        const std::uint32_t p = a.at(xa, y), q = b.at(xb, y);
        // The three low bytes are the colour channels; alpha in the top byte is left out.
        for (int c = 0; c < 3; ++c) {
            sum += std::abs(static_cast<int>((p >> (8 * c)) & 0xff) -
                            static_cast<int>((q >> (8 * c)) & 0xff));
        }
    }
    return sum / (3.0 * a.height);
}

// Generates the pictures once for the whole suite, as that is the costly part, and the tests then
// read the shared folder without changing it. Each test first asserts ok_, so a failed run is
// reported as such and not as a string of missing files.
class PictureGen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes that run side by side out of each other's folders.
        // The folder is cleared first because an id can come round again and old files would hide
        // missing ones.
        dir_ = fs::temp_directory_path() / ("moonfold-pictures-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        ok_ = assetgen::generatePictures(dir_);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static fs::path dir_;
    static bool ok_;
};

fs::path PictureGen::dir_;
bool PictureGen::ok_ = false;

TEST_F(PictureGen, GeneratesEveryPictureAtItsSize) {
    ASSERT_TRUE(ok_);
    struct Fixed {
        const char* name;
        int w, h;
    };
    // The three effect strips are 864 wide because they hold 9 frames of 96 pixels, the layout the
    // strip test below steps through.
    const Fixed fixed[] = {
        {"effect/card-rocks.png", 864, 126},  {"effect/ice.png", 864, 140},
        {"effect/rice.png", 864, 140},        {"game/bk.png", 1024, 768},
        {"welcome/bk.png", 1136, 640},        {"launch.png", 1136, 640},
        {"map/bk1.png", 1136, 640},           {"map/bk2.png", 1136, 640},
        {"map/bk3.png", 1136, 640},           {"common/num_gold.png", 300, 42},
        {"icons/moonfold-48.png", 48, 48},    {"icons/moonfold-128.png", 128, 128},
        {"icons/moonfold-256.png", 256, 256},
    };
    for (const Fixed& f : fixed) {
        const Png png = load(dir_ / f.name);
        ASSERT_TRUE(png.ok()) << f.name;
        EXPECT_EQ(png.width, f.w) << f.name;
        EXPECT_EQ(png.height, f.h) << f.name;
    }
    // Pictures named by the game without a fixed size, as families.
    std::vector<std::string> names = {
        "effect/snow.png",        "effect/red_snow.png",    "effect/ivy.png",
        "effect/fire.png",        "effect/gold.png",        "effect/play.png",
        "effect/perfect.png",     "effect/ice-cleared.png", "effect/hammer-found.png",
        "effect/combo.png",       "effect/combo-x.png",     "effect/undo.png",
        "effect/1-cards.png",     "effect/2-cards.png",     "effect/3-cards.png",
        "game/header.png",        "game/deck_l.png",        "game/deck_r.png",
        "game/btn_end.png",       "game/btn_end_p.png",     "welcome/btn_play.png",
        "welcome/btn_play_p.png", "common/btn_setting.png", "common/btn_setting_p.png",
        "map/cloud.png",          "map/map_item.png",       "map/star.png",
        "map/star_null.png",      "shop/refresh.png",       "shop/remove.png",
        "contact_sheet.png"};
    for (int k = 1; k <= 8; ++k) {
        names.push_back("effect/bat/bat" + std::to_string(k) + ".png");
    }
    // Lightning frames count from 0 to 7, while the bats above count from 1 to 8.
    for (int k = 0; k <= 7; ++k) {
        names.push_back("effect/lightning/00" + std::to_string(k) + ".png");
    }
    const std::pair<const char*, int> particles[] = {
        {"effect/stone-particle", 2}, {"effect/ice-particle", 4},  {"effect/snow-", 3},
        {"effect/leave-", 4},         {"effect/rice-particle", 4}, {"effect/red_snow_particle", 2}};
    // The number is appended straight to the base, so a dash belongs to the base where the file
    // name has one: "effect/snow-" with 3 gives snow-1.png to snow-3.png.
    for (const auto& [base, count] : particles) {
        for (int k = 1; k <= count; ++k) {
            names.push_back(std::string(base) + std::to_string(k) + ".png");
        }
    }
    for (const std::string& n : names) {
        // EXPECT rather than ASSERT, so one run lists every missing picture.
        EXPECT_TRUE(load(dir_ / n).ok()) << n;
    }
    // Frames of one animation share one size.
    const Png bat = load(dir_ / "effect/bat/bat1.png");
    const Png bolt = load(dir_ / "effect/lightning/000.png");
    // One loop serves both sets: k from 2 to 8 names bats 2 to 8 and, through k - 1, lightning 1
    // to 7. Frame one of each set is the reference. A frame that fails to load has size 0 and so
    // shows up as a difference.
    for (int k = 2; k <= 8; ++k) {
        EXPECT_EQ(load(dir_ / ("effect/bat/bat" + std::to_string(k) + ".png")).width, bat.width);
        EXPECT_EQ(load(dir_ / ("effect/lightning/00" + std::to_string(k - 1) + ".png")).height,
                  bolt.height);
    }
}

TEST_F(PictureGen, CardSheetHoldsEveryFrameWithoutOverlap) {
    ASSERT_TRUE(ok_);
    rapidjson::Document doc;
    doc.Parse(readFile(dir_ / "cards.plist").c_str());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_STREQ(doc["format"].GetString(), "moonfold-sheet-1");
    EXPECT_STREQ(doc["texture"].GetString(), "cards.png");
    const Png sheet = load(dir_ / "cards.png");
    ASSERT_TRUE(sheet.ok());
    // Together 67 names: these two, 52 card faces and 13 sword cards. Comparing whole sets at the
    // end catches a missing frame as well as an unexpected one.
    std::set<std::string> expected = {"card-klucz.png", "revers-1.png"};
    char name[32];
    for (int i = 1; i <= 52; ++i) {
        // Two digits with a leading zero, so card 1 is allCards_01.png; the sword names below have
        // no padding.
        std::snprintf(name, sizeof name, "allCards_%02d.png", i);
        expected.insert(name);
    }
    for (int i = 1; i <= 13; ++i) {
        expected.insert("sword-" + std::to_string(i) + ".png");
    }
    const auto& frames = doc["frames"];
    std::set<std::string> seen;
    std::vector<std::array<int, 4>> rects;
    for (auto it = frames.MemberBegin(); it != frames.MemberEnd(); ++it) {
        const std::string n = it->name.GetString();
        seen.insert(n);
        const int x = it->value["x"].GetInt(), y = it->value["y"].GetInt();
        const int w = it->value["w"].GetInt(), h = it->value["h"].GetInt();
        EXPECT_EQ(w, 86) << n;
        EXPECT_EQ(h, 126) << n;
        EXPECT_LE(x + w, sheet.width) << n;
        EXPECT_LE(y + h, sheet.height) << n;
        // A face is opaque in its middle.
        EXPECT_GT(coverage(sheet, x + 10, y + 10, w - 20, h - 20), 0.99) << n;
        // Two rectangles are apart when one ends at or before the start of the other on either
        // axis. Touching is allowed: a frame from x 0 with width 86 and one from x 86 pass.
        // Comparing with the earlier frames alone still meets each pair once.
        for (const auto& r : rects) {
            const bool apart =
                x + w <= r[0] || r[0] + r[2] <= x || y + h <= r[1] || r[1] + r[3] <= y;
            EXPECT_TRUE(apart) << n;
        }
        rects.push_back({x, y, w, h});
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(PictureGen, ObstacleStripsBuildUpToTheWholeObstacle) {
    ASSERT_TRUE(ok_);
    // Ice is clear enough to read the card through it; a pixel counts from a faint veil on.
    constexpr unsigned kSeen = 60;
    for (const char* name : {"effect/card-rocks.png", "effect/ice.png", "effect/rice.png"}) {
        const Png strip = load(dir_ / name);
        ASSERT_TRUE(strip.ok()) << name;
        std::vector<double> cover;
        for (int f = 0; f < 9; ++f) {
            // Frame f starts at x = f * 96, so frame 8 covers columns 768 to 863, the end of the
            // strip.
            cover.push_back(coverage(strip, f * 96, 0, 96, strip.height, kSeen));
        }
        for (int f = 1; f < 9; ++f) {
            // A frame may cover up to 0.02 less than the one before, which leaves room for small
            // changes at soft edges while the strip as a whole still has to grow.
            EXPECT_GE(cover[f] + 0.02, cover[f - 1]) << name << " frame " << f;
        }
        // The growth check alone would pass a strip whose frames are all alike, so the first frame
        // must cover less than half of what the last one does.
        EXPECT_LT(cover[0], cover[8] * 0.5) << name;
        // The last frame covers the card (86 wide, centred) almost wholly.
        EXPECT_GT(coverage(strip, 8 * 96 + 8, 8, 80, strip.height - 16, kSeen), 0.95) << name;
    }
    // Ice and rice start on the frame at x = 672: it must already show the whole block.
    for (const char* name : {"effect/ice.png", "effect/rice.png"}) {
        const Png strip = load(dir_ / name);
        // 672 / 96 = 7, so this is the last frame but one, measured over the same inner area as
        // frame 8 above.
        EXPECT_GT(coverage(strip, 7 * 96 + 8, 8, 80, strip.height - 16, kSeen), 0.95) << name;
    }
}

TEST_F(PictureGen, MapSlicesJoinInAnyOrder) {
    ASSERT_TRUE(ok_);
    std::vector<Png> slices;
    for (int k = 1; k <= 3; ++k) {
        slices.push_back(load(dir_ / ("map/bk" + std::to_string(k) + ".png")));
        ASSERT_TRUE(slices.back().ok());
    }
    for (const Png& a : slices) {
        // What two neighbouring columns inside one picture differ by.
        const double inside = columnDiff(a, a.width - 2, a, a.width - 1);
        // The inner loop includes a itself, so a slice must also join onto its own left edge;
        // three slices give nine joins.
        for (const Png& b : slices) {
            // With an inside difference of 2 the seam may differ by 4. The added 1.0 keeps the
            // limit above zero when the last two columns are identical.
            EXPECT_LE(columnDiff(a, a.width - 1, b, 0), inside * 1.5 + 1.0);
        }
    }
}

// Pictures drawn over a screen at any place fade out before their edges, so their rectangle
// never shows: the drifting clouds all round, the lightning's sky flash on the sides and at the
// bottom and, at the top, everywhere but where the bolt comes down.
TEST_F(PictureGen, SoftPicturesShowNoEdge) {
    ASSERT_TRUE(ok_);
    struct Case {
        std::string name;
        int boltFrom, boltTo;  // the top row may be lit between these columns
    };
    // The range from 0 to -1 is empty, so the cloud's top row is checked over its full width.
    std::vector<Case> cases = {{"map/cloud.png", 0, -1}};
    for (int k = 0; k < 8; ++k) {
        // Columns 280 to 380, both included, are left out of the top row's check for the bolt.
        cases.push_back({"effect/lightning/00" + std::to_string(k) + ".png", 280, 380});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Png png = load(dir_ / c.name);
        ASSERT_TRUE(png.ok());
        auto alpha = [&](int x, int y) { return png.at(x, y) >> 24; };
        // Holds the highest alpha found anywhere on the checked border, so one lit pixel is enough
        // to fail. An average would let a short visible edge through.
        unsigned edge = 0;
        for (int y = 0; y < png.height; ++y) {
            edge = std::max({edge, alpha(0, y), alpha(png.width - 1, y)});
        }
        for (int x = 0; x < png.width; ++x) {
            edge = std::max(edge, alpha(x, png.height - 1));
            if (x < c.boltFrom || x > c.boltTo) {
                edge = std::max(edge, alpha(x, 0));
            }
        }
        // Alpha runs to 255, so 2 is a trace too faint to see.
        EXPECT_LE(edge, 2u);
    }
}

TEST_F(PictureGen, ComboFontGlyphsLieOnItsPage) {
    ASSERT_TRUE(ok_);
    std::istringstream fnt(readFile(dir_ / "fonts/combo-num.fnt"));
    std::string line, page;
    // Keyed by character code, then by field name: the digit 0 is found under 48.
    std::map<int, std::map<std::string, int>> chars;
    while (std::getline(fnt, line)) {
        // Each line is a tag followed by key=value words split at white space. Words without an
        // equals sign are dropped, and lines with tags other than page and char have no effect.
        std::istringstream words(line);
        std::string tag, kv;
        words >> tag;
        std::map<std::string, std::string> fields;
        while (words >> kv) {
            const auto eq = kv.find('=');
            if (eq != std::string::npos) {
                fields[kv.substr(0, eq)] = kv.substr(eq + 1);
            }
        }
        if (tag == "page") {
            page = fields["file"];
            // The file name stands in quotes in the font file; this takes off the first and last
            // character.
            page = page.substr(1, page.size() - 2);
        } else if (tag == "char") {
            std::map<std::string, int> values;
            for (const auto& [k, v] : fields) {
                values[k] = std::atoi(v.c_str());
            }
            chars[values["id"]] = values;
        }
    }
    EXPECT_EQ(page, "fonts/combo-num.png");
    const Png png = load(dir_ / page);
    ASSERT_TRUE(png.ok());
    for (char d = '0'; d <= '9'; ++d) {
        ASSERT_TRUE(chars.count(d)) << d;
        // A field the line lacks is inserted as 0 by []. A glyph without width or height then
        // makes coverage divide 0 by 0, and the comparison below fails on the result, so such a
        // glyph doesn't slip through.
        auto& c = chars[d];
        EXPECT_LE(c["x"] + c["width"], png.width);
        EXPECT_LE(c["y"] + c["height"], png.height);
        EXPECT_GT(c["xadvance"], 20);
        // The threshold is low because a digit fills just part of its box; it is there to catch
        // boxes that lie on an empty part of the page.
        EXPECT_GT(coverage(png, c["x"], c["y"], c["width"], c["height"]), 0.05) << d;
    }
}

TEST_F(PictureGen, CopiesTheFontsItNames) {
    ASSERT_TRUE(ok_);
    rapidjson::Document doc;
    doc.Parse(readFile(dir_ / "fonts/aliases.json").c_str());
    ASSERT_FALSE(doc.HasParseError());
    for (const char* name : {"fonts/Borghs_Normal.ttf", "fonts/Fitzgerald_Regular.ttf",
                             "fonts/PhattPhreddy.ttf", "fonts/FZCuYuan-M03S.ttf"}) {
        // The alias file maps each font name to the path of a source file. The member has to exist
        // before its value is read for the size comparison below.
        ASSERT_TRUE(doc.HasMember(name)) << name;
        const fs::path copy = dir_ / name;
        ASSERT_TRUE(fs::exists(copy)) << name;
        // Sizes are compared, not contents: a cut-off or empty copy is found without reading the
        // fonts.
        EXPECT_EQ(fs::file_size(copy), fs::file_size(doc[name].GetString())) << name;
    }
}

TEST_F(PictureGen, SameBytesOnEveryRun) {
    ASSERT_TRUE(ok_);
    // A second folder beside the first, so that both runs exist at once and can be compared file
    // by file.
    const fs::path again = dir_.string() + "-again";
    fs::remove_all(again);
    ASSERT_TRUE(assetgen::generatePictures(again));
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
        if (!e.is_regular_file()) {
            continue;
        }
        const fs::path rel = fs::relative(e.path(), dir_);
        // A file that the second run didn't write reads as an empty string and so differs from a
        // first one that has contents.
        EXPECT_EQ(readFile(e.path()), readFile(again / rel)) << rel;
        ++files;
    }
    // The loop would pass without comparing anything if the folder were nearly empty, so the
    // number of files is checked as well.
    EXPECT_GT(files, 140u);
    fs::remove_all(again);
}

}  // namespace
