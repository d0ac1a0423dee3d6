/*
 * Checks text drawing through SDL_ttf, both as label sizes and as pixels of the rasterized bitmap.
 * The fixture puts its own rasterizer in force for the length of a test, so labels made with
 * createWithTTF and direct calls to rasterize meet in the same object. Font lookup is tested by
 * writing small font and alias files, then counting log lines and missing glyphs. A test whose
 * fonts are not installed on the machine is skipped.
 */
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/backend/sdl/SdlText.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "tests/engine/render/LabelFixture.h"

namespace mf {
namespace {

namespace fs = std::filesystem;
using test::LabelTest;
using test::RasterizerScope;

// SDL_ttf through a rasterizer of the test's own, so that what it logs is seen here.
class SdlLabelTest : public LabelTest {
protected:
    // A skip here leaves the test body unrun, but TearDown still follows, so _scope may be null
    // there; resetting a null pointer does nothing.
    void SetUp() override {
        LabelTest::SetUp();
        // Initialized only when not yet running: SDL_ttf counts its initializations, and this
        // fixture never calls TTF_Quit.
        if (TTF_WasInit() == 0 && TTF_Init() != 0) {
            GTEST_SKIP() << "SDL_ttf cannot start: " << TTF_GetError();
        }
        if (!fs::exists(SdlTextRasterizer::kDefaultFont)) {
            GTEST_SKIP() << "no default font here";
        }
        _scope = std::make_unique<RasterizerScope>(&sdlText);
    }
    void TearDown() override {
        // Ended before the base fixture is torn down, the reverse of the order in SetUp.
        _scope.reset();
        LabelTest::TearDown();
    }
    SdlTextRasterizer sdlText;

private:
    // Holds a pointer to sdlText, so it is declared after it and destroyed before it.
    std::unique_ptr<RasterizerScope> _scope;
};

TEST_F(SdlLabelTest, SizeGrowsWithTheTextAndItsEffects) {
    Label* l = Label::createWithTTF("1", "", 30);
    const Size one = l->getContentSize();
    EXPECT_GT(one.width, 5);
    EXPECT_GT(one.height, 25);
    l->setString("12345");
    const Size five = l->getContentSize();
    EXPECT_GT(five.width, 4 * one.width);
    EXPECT_EQ(five.height, one.height);
    l->setString("12345\n12345");
    EXPECT_GT(l->getContentSize().height, 1.8f * one.height);
    EXPECT_EQ(l->getContentSize().width, five.width);

    l->setString("12345");
    l->enableOutline(Color4B{255, 0, 0, 255}, 3);
    // The outline adds its width on both sides: 2 * 3 = 6 in each direction.
    EXPECT_EQ(l->getContentSize(), Size(five.width + 6, five.height + 6));
    l->disableEffect();
    l->enableShadow(Color4B{0, 0, 0, 255}, Size(4, -2));
    // The shadow adds the size of its offset once per axis, whatever the sign: 4 across and 2 for
    // the -2. The outline's 6 must be gone by now.
    EXPECT_EQ(l->getContentSize(), Size(five.width + 4, five.height + 2));
    // What is measured is what is drawn.
    TextStyle plain;
    plain.size = 30;
    const TextBitmap b = sdlText.rasterize("12345", plain);
    EXPECT_EQ(Size(float(b.width), float(b.height)), five);
}

TEST_F(SdlLabelTest, OutlineIsDrawnAroundTheFill) {
    TextStyle style;
    style.size = 40;
    style.color = Color4B{255, 255, 255, 255};
    style.outlineColor = Color4B{255, 0, 0, 255};
    style.outlineWidth = 3;
    const TextBitmap b = sdlText.rasterize("I", style);
    // Two outlines of 3 take up 6 columns, so a wider bitmap has room for the fill.
    ASSERT_GT(b.width, 6);
    // Along the middle row: transparent, then the red outline, then the white fill.
    const int y = b.height / 2;
    auto px = [&](int x) { return &b.rgba[(size_t(y) * size_t(b.width) + size_t(x)) * 4]; };
    int firstRed = -1, firstWhite = -1;
    for (int x = 0; x < b.width; ++x) {
        const uint8_t* p = px(x);
        // Red and white both have a high red channel; the green one tells them apart. Blended edge
        // pixels pass neither test.
        if (firstRed < 0 && p[3] > 200 && p[0] > 200 && p[1] < 60) {
            firstRed = x;
        }
        if (firstWhite < 0 && p[3] > 200 && p[1] > 200) {
            firstWhite = x;
        }
    }
    // Stops here if a colour was not found, since a -1 would make the distance below meaningless.
    ASSERT_GE(firstRed, 0);
    ASSERT_GE(firstWhite, 0);
    EXPECT_EQ(px(0)[3], 0);
    // The outline is 3 wide; one pixel either way allows for smoothed edges.
    EXPECT_GE(firstWhite - firstRed, 2);
    EXPECT_LE(firstWhite - firstRed, 4);
}

TEST_F(SdlLabelTest, MissingFontIsLoggedOnceAndFallsBack) {
    Label* a = Label::createWithTTF("Hello", "fonts/Missing.ttf", 24);
    // Another size of the same font: the log is kept per file name, not per name and size.
    Label* b = Label::createWithTTF("World", "fonts/Missing.ttf", 32);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_GT(a->getContentSize().width, 20);
    EXPECT_EQ(logsMentioning("fonts/Missing.ttf"), 1);
    EXPECT_EQ(sdlText.resolveFont("fonts/Missing.ttf"), SdlTextRasterizer::kDefaultFont);

    // A file that is no font is logged once too.
    write("fonts/Broken.ttf", "not a font");
    Label::createWithTTF("x", "fonts/Broken.ttf", 20);
    Label::createWithTTF("y", "fonts/Broken.ttf", 22);
    EXPECT_EQ(logsMentioning("fonts/Broken.ttf"), 1);
}

TEST_F(SdlLabelTest, FontAliasesNameTheFileOfAMissingFont) {
    const std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (!fs::exists(bold)) {
        GTEST_SKIP() << "no bold font here";
    }
    write("fonts/aliases.json", "{\"fonts/Title.ttf\": \"" + bold + "\"}");
    Label::createWithTTF("Title", "fonts/Title.ttf", 24);
    EXPECT_EQ(sdlText.resolveFont("fonts/Title.ttf"), bold);
    EXPECT_EQ(logsMentioning("fonts/Title.ttf"), 0);
}

// Words of another script are drawn in the fallback font when the asked one lacks their
// glyphs; a character no font has is counted and logged once per font.
TEST_F(SdlLabelTest, AFontWithoutTheGlyphsGivesWayToTheFallbackFont) {
    const std::string cjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    if (!fs::exists(cjk)) {
        GTEST_SKIP() << "no Chinese font here";
    }
    // The fallback font is set by a static call and would outlast this test; the destructor resets
    // it even when an assertion returns early.
    struct Restore {
        ~Restore() { TextRasterizer::setFallbackFont(""); }
    } restore;
    write("fonts/aliases.json", "{\"fonts/Latin.ttf\": \"" +
                                    std::string(SdlTextRasterizer::kDefaultFont) +
                                    "\", \"fonts/Cjk.ttf\": \"" + cjk + "\"}");
    TextStyle style;
    style.fontFile = "fonts/Latin.ttf";
    style.size = 30;
    const std::string chinese = "\xE5\xBC\x80\xE5\xA7\x8B";  // two Han characters

    // The counter is static too, so only differences from a reading are compared.
    const uint64_t before = TextRasterizer::missingGlyphs();
    sdlText.rasterize("PLAY", style);
    EXPECT_EQ(TextRasterizer::missingGlyphs(), before);
    sdlText.rasterize(chinese, style);
    EXPECT_EQ(TextRasterizer::missingGlyphs(), before + 2) << "no fallback: two boxes";
    EXPECT_EQ(logsMentioning("has no glyph"), 2);

    TextRasterizer::setFallbackFont("fonts/Cjk.ttf");
    const uint64_t withFallback = TextRasterizer::missingGlyphs();
    // The outline stays on for the draws below, which shows that a missing glyph counts once per
    // draw, not again for the outline.
    style.outlineColor = Color4B{0, 0, 0, 255};
    style.outlineWidth = 2;
    const TextBitmap b = sdlText.rasterize(chinese, style);
    EXPECT_EQ(TextRasterizer::missingGlyphs(), withFallback);
    EXPECT_GT(b.width, 40);
    sdlText.rasterize("PLAY", style);  // a text its own font shows keeps it
    EXPECT_EQ(TextRasterizer::missingGlyphs(), withFallback);

    // A character neither font has: counted each time, logged once.
    sdlText.rasterize("\xF4\x8F\xBF\xBD", style);  // a private-use character
    sdlText.rasterize("\xF4\x8F\xBF\xBD", style);
    EXPECT_EQ(TextRasterizer::missingGlyphs(), withFallback + 2);
    // Two lines came from the Han characters before the fallback was set; this character adds the
    // third.
    EXPECT_EQ(logsMentioning("has no glyph"), 3);
}

}  // namespace
}  // namespace mf
