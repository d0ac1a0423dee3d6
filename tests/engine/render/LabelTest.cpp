#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/headless/NullRenderer.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/BMFont.h"
#include "engine/render/Label.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/LabelFixture.h"

namespace mf {
namespace {

namespace fs = std::filesystem;
using test::LabelTest;
using test::RasterizerScope;

// Keeps what was drawn, on top of the null renderer's counting.
class RecordingRenderer : public NullRenderer {
public:
    explicit RecordingRenderer(Size frame = Size(1136, 640)) : NullRenderer(frame) {}
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount, BlendMode blend) override {
        NullRenderer::drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
        drawn.assign(vertices, vertices + vertexCount);
        lastTexture = texture;
    }
    RefPtr<Texture> createTexture(int width, int height, const uint8_t* rgba,
                                  const std::string& name) override {
        ++texturesMade;
        return NullRenderer::createTexture(width, height, rgba, name);
    }
    using NullRenderer::createTexture;

    std::vector<Vertex> drawn;
    Texture* lastTexture = nullptr;
    int texturesMade = 0;
};

// Counts what labels ask of it; glyphs are half an em wide and one em high.
class CountingRasterizer : public TextRasterizer {
public:
    Size measure(const std::string& text, const TextStyle& style) override {
        ++measured;
        return Size(style.size / 2 * float(utf8Length(text)), style.size);
    }
    TextBitmap rasterize(const std::string& text, const TextStyle& style) override {
        ++rasterized;
        TextBitmap b;
        const Size s = measure(text, style);
        b.width = int(s.width);
        b.height = int(s.height);
        b.rgba.assign(size_t(b.width * b.height * 4), 255);
        return b;
    }
    int measured = 0;
    int rasterized = 0;
};

// Three glyphs: A and B with offsets and a kerning pair, C at the bottom right of the page; a
// space, and the stand-in for missing characters (id -1) that names no character.
const char* kFont =
    "info face=\"test\" size=30 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0\n"
    "common lineHeight=34 base=28 scaleW=200 scaleH=100 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=5\n"
    "char id=-1 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n"
    "char id=65 x=0 y=0 width=20 height=30 xoffset=1 yoffset=2 xadvance=22 page=0 chnl=15\n"
    "char id=66 x=100 y=40 width=18 height=26 xoffset=-1 yoffset=4 xadvance=24 page=0\n"
    "char id=67 x=180 y=70 width=20 height=30 xoffset=0 yoffset=0 xadvance=20 page=0\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-4\n";

TEST_F(LabelTest, BitmapFontFileIsParsed) {
    std::string error;
    auto font = BMFont::parse(kFont, error);
    ASSERT_NE(font, nullptr) << error;
    EXPECT_EQ(font->lineHeight, 34);
    EXPECT_EQ(font->base, 28);
    EXPECT_EQ(font->scaleW, 200);
    EXPECT_EQ(font->pageFile, "page.png");
    EXPECT_EQ(font->glyphs.size(), 4u);  // not the stand-in
    ASSERT_NE(font->glyph('B'), nullptr);
    const BMFontGlyph& b = *font->glyph('B');
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(b.y, 40);
    EXPECT_EQ(b.width, 18);
    EXPECT_EQ(b.height, 26);
    EXPECT_EQ(b.xoffset, -1);
    EXPECT_EQ(b.yoffset, 4);
    EXPECT_EQ(b.xadvance, 24);
    EXPECT_EQ(font->glyph('Z'), nullptr);
    EXPECT_EQ(font->kerning('A', 'B'), -4);
    EXPECT_EQ(font->kerning('B', 'A'), 0);
}

TEST_F(LabelTest, BrokenBitmapFontFilesAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"page id=0 file=\"p.png\"\n", "no common line"},
        {"common lineHeight=34\n", "no page 0"},
        {"common lineHeight=x\npage id=0 file=\"p.png\"\n", "is not a number"},
        {"common lineHeight=34\npage id=0 file=\"p.png\"\nchar id=65 x=0 y=0\n", "has no width"},
        {"common lineHeight=0\npage id=0 file=\"p.png\"\n", "lineHeight"},
        {"common lineHeight=9\npage id=0 file=\"p.png\"\n"
         "char id=65 x=0 y=0 width=-2 height=3 xadvance=1\n",
         "negative glyph size"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(BMFont::parse(c.text, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST_F(LabelTest, BitmapFontGlyphsAreLaidOutByOffsetAdvanceAndKerning) {
    write("fonts/test.fnt", kFont);
    picture("fonts/page.png", 200, 100);  // beside the .fnt file
    Label* l = Label::createWithBMFont("fonts/test.fnt", "AB C");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->getGlyphs().size(), 3u);  // the space has no picture
    // One line of 34: the line's top is y = 34; a glyph hangs yoffset below it.
    const auto& g = l->getGlyphs();
    EXPECT_EQ(g[0].rect, Rect(1, 34 - 2 - 30, 20, 30));
    EXPECT_EQ(g[0].uv, Rect(0, 0, 20, 30));
    // B: pen 22, kerned by -4, xoffset -1.
    EXPECT_EQ(g[1].rect, Rect(22 - 4 - 1, 34 - 4 - 26, 18, 26));
    EXPECT_EQ(g[1].uv, Rect(100, 40, 18, 26));
    // C after B's advance and the space.
    EXPECT_EQ(g[2].rect, Rect(18 + 24 + 8, 4, 20, 30));
    EXPECT_EQ(l->getContentSize(), Size(22 - 4 + 24 + 8 + 20, 34));

    // A second line, right-aligned: each line ends at the right edge.
    l->setString("C\nAC");
    l->setAlignment(TextHAlignment::Right);
    ASSERT_EQ(l->getGlyphs().size(), 3u);
    EXPECT_EQ(l->getLineCount(), 2u);
    EXPECT_EQ(l->getContentSize(), Size(42, 68));
    EXPECT_EQ(l->getGlyphs()[0].rect, Rect(22, 38, 20, 30));  // first line, at the top
    EXPECT_EQ(l->getGlyphs()[1].rect, Rect(1, 2, 20, 30));
    EXPECT_EQ(l->getGlyphs()[2].rect, Rect(22, 4, 20, 30));
}

TEST_F(LabelTest, BitmapFontLinesWrapAtSpacesWithinTheWidth) {
    write("f.fnt", kFont);
    picture("page.png", 200, 100);
    // "AA" is 44 wide: three of them cannot share a line of 100.
    Label* l = Label::createWithBMFont("f.fnt", "AA AA AA", TextHAlignment::Left, 100);
    EXPECT_EQ(l->getLineCount(), 2u);
    EXPECT_EQ(l->getContentSize(), Size(22 * 4 + 8, 68));
    // A word wider than the line is cut between characters.
    l->setMaxLineWidth(50);
    l->setString("AAAAA");
    EXPECT_EQ(l->getLineCount(), 3u);
}

TEST_F(LabelTest, BitmapFontProblemsAreLoggedOnceAndLeaveAUsableLabel) {
    Label* missing = Label::createWithBMFont("fonts/none.fnt", "12");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size());
    Label::createWithBMFont("fonts/none.fnt", "34");
    EXPECT_EQ(logsMentioning("fonts/none.fnt"), 1);

    // A font without its page picture lays its text out over the placeholder.
    write("f.fnt", kFont);
    for (const char* text : {"AB", "BA"}) {
        Label* noPage = Label::createWithBMFont("f.fnt", text);
        EXPECT_EQ(noPage->getGlyphs().size(), 2u);
        EXPECT_GT(noPage->getContentSize().width, 0);
    }
    EXPECT_EQ(logsMentioning("page.png"), 1);
    BMFont::clearCache();
    Director::getInstance()->getTextureCache()->removeAllTextures();

    picture("page.png", 200, 100);
    Label* l = Label::createWithBMFont("f.fnt", "AZ");
    l->setString("ZAZA");
    EXPECT_EQ(l->getGlyphs().size(), 2u);
    EXPECT_EQ(logsMentioning("U+005A"), 1);
}

TEST_F(LabelTest, BitmapFontLabelDrawsInOneCallTintedByTheNode) {
    write("f.fnt", kFont);
    picture("page.png", 200, 100);
    Label* l = Label::createWithBMFont("f.fnt", "ABC");
    l->setTextColor(Color4B{255, 0, 200, 255});
    l->setColor(Color3B{128, 255, 255});
    l->setOpacity(128);
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(100, 50);
    scene()->addChild(l);
    RecordingRenderer r;
    DrawState root;
    root.renderer = &r;
    scene()->visit(root);
    EXPECT_EQ(r.stats().drawCalls, 1u);
    EXPECT_EQ(r.stats().triangles, 6u);
    ASSERT_EQ(r.drawn.size(), 12u);
    EXPECT_EQ(r.drawn[0].color, (Color4B{128, 0, 200, 128}));
    // The first glyph's bottom left, moved by the node, with its picture's left edge.
    EXPECT_FLOAT_EQ(r.drawn[0].x, 101);
    EXPECT_FLOAT_EQ(r.drawn[0].y, 52);
    EXPECT_FLOAT_EQ(r.drawn[0].u, 0);
    EXPECT_FLOAT_EQ(r.drawn[0].v, 0.3f);
}

TEST_F(LabelTest, CharMapCellsRunLeftToRightThenDownward) {
    picture("digits.png", 200, 60);  // 10 cells of 20 x 30 on two rows
    Label* l = Label::createWithCharMap("digits.png", 20, 30, '0');
    ASSERT_NE(l, nullptr);
    l->setString("19:");
    ASSERT_EQ(l->getGlyphs().size(), 3u);
    EXPECT_EQ(l->getGlyphs()[0].uv, Rect(20, 0, 20, 30));
    EXPECT_EQ(l->getGlyphs()[1].uv, Rect(180, 0, 20, 30));
    EXPECT_EQ(l->getGlyphs()[2].uv, Rect(0, 30, 20, 30));  // ':' is '0' + 10
    EXPECT_EQ(l->getGlyphs()[2].rect, Rect(40, 0, 20, 30));
    EXPECT_EQ(l->getContentSize(), Size(60, 30));

    // A character with no cell is reported and takes no room.
    l->setString("1a2");
    EXPECT_EQ(l->getGlyphs().size(), 2u);
    EXPECT_EQ(l->getContentSize(), Size(40, 30));
    EXPECT_EQ(logsMentioning("U+0061"), 1);

    // Without its picture every character shows the placeholder in its cell; the picture is
    // the one line logged, however many labels use it.
    for (const char* text : {"12:30", "99 / 7"}) {
        Label* missing = Label::createWithCharMap("none.png", 20, 30, '0');
        ASSERT_NE(missing, nullptr);
        missing->setString(text);
        EXPECT_EQ(missing->getGlyphs().size(), std::string(text).size()) << text;
        EXPECT_EQ(missing->getContentSize(), Size(20 * float(std::string(text).size()), 30));
    }
    EXPECT_EQ(logsMentioning("none.png"), 1);
}

TEST_F(LabelTest, WithoutATextBackEndTheSizeIsEstimated) {
    RasterizerScope none(nullptr);
    Label* l = Label::createWithTTF("12345", "fonts/any.ttf", 20);
    EXPECT_EQ(l->getContentSize(), Size(60, 24));  // 0.6 em a glyph, 1.2 em a line
    l->setString("\xE4\xB8\xAD\xE6\x96\x87\n1");   // two Chinese characters, two lines
    EXPECT_EQ(l->getContentSize(), Size(24, 48));
    l->setString("");
    EXPECT_EQ(l->getContentSize(), Size());
    // A fixed box wins over the text.
    l->setString("1");
    l->setDimensions(100, 0);
    EXPECT_EQ(l->getContentSize(), Size(100, 24));
}

TEST_F(LabelTest, TtfLabelRasterizesLazilyAndOncePerText) {
    CountingRasterizer counting;
    RasterizerScope scope(&counting);
    RecordingRenderer r;
    DrawState root;
    root.renderer = &r;

    Label* l = Label::createWithTTF("0", "f.ttf", 20);
    for (int i = 1; i <= 50; ++i) {
        l->setString(std::to_string(i));
    }
    EXPECT_EQ(counting.rasterized, 0);
    EXPECT_EQ(l->getContentSize(), Size(20, 20));
    l->visit(root);
    l->visit(root);
    EXPECT_EQ(counting.rasterized, 1);
    EXPECT_EQ(r.texturesMade, 1);
    EXPECT_EQ(r.stats().drawCalls, 2u);

    // The same text again, and another label with the same text and style: no new pixels.
    l->setString("0");
    l->visit(root);
    Label* twin = Label::createWithTTF("50", "f.ttf", 20);
    twin->visit(root);
    EXPECT_EQ(counting.rasterized, 2);
    // A change of style is a new picture.
    twin->setTextColor(Color4B{255, 0, 0, 255});
    twin->visit(root);
    EXPECT_EQ(counting.rasterized, 3);
}

// A text not drawn yet waits while it lies well outside the frame (a dialog dropping in from
// above makes its texts as they come in); near the frame or in it, it is made and drawn, and
// once made it is drawn wherever it goes.
TEST_F(LabelTest, TtfLabelWellOutsideTheFrameIsMadeWhenItComesIn) {
    CountingRasterizer counting;
    RasterizerScope scope(&counting);
    RecordingRenderer r;
    DrawState root;
    root.renderer = &r;
    struct Case {
        Vec2 at;
        bool made;
    };
    const Case cases[] = {
        {Vec2(100, 900), false},  {Vec2(-200, 320), false}, {Vec2(1400, 320), false},
        {Vec2(100, -150), false}, {Vec2(100, 700), true},   {Vec2(100, 320), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        Label* l = Label::createWithTTF("ab", "f.ttf", 20);
        l->setPosition(c.at);
        const int made = r.texturesMade;
        const size_t calls = r.stats().drawCalls;
        l->visit(root);
        EXPECT_EQ(r.texturesMade - made, c.made ? 1 : 0);
        EXPECT_EQ(r.stats().drawCalls - calls, c.made ? 1u : 0u);
        l->setPosition(Vec2(568, 320));
        l->visit(root);
        l->setPosition(c.at);
        l->visit(root);
        EXPECT_EQ(r.texturesMade - made, 1);
        EXPECT_EQ(r.stats().drawCalls - calls, c.made ? 3u : 2u);
    }
}

TEST_F(LabelTest, TtfLabelIsPlacedInItsBoxByAlignment) {
    CountingRasterizer counting;
    RasterizerScope scope(&counting);
    RecordingRenderer r;
    DrawState root;
    root.renderer = &r;
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float left, bottom;
    };
    // "abcd" is 40 x 20 in a box of 100 x 50.
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 0, 30},
        {TextHAlignment::Center, TextVAlignment::Center, 30, 15},
        {TextHAlignment::Right, TextVAlignment::Bottom, 60, 0},
    };
    for (const Case& c : cases) {
        Label* l = Label::createWithTTF("abcd", "f.ttf", 20, Size(100, 50), c.h, c.v);
        l->setAnchorPoint(Vec2(0, 0));
        EXPECT_EQ(l->getContentSize(), Size(100, 50));
        l->visit(root);
        ASSERT_EQ(r.drawn.size(), 4u);
        EXPECT_FLOAT_EQ(r.drawn[0].x, c.left) << int(c.h);
        EXPECT_FLOAT_EQ(r.drawn[0].y, c.bottom) << int(c.h);
    }
}

TEST_F(LabelTest, TtfLabelStaysSharpOnAFrameLargerThanTheDesign) {
    CountingRasterizer counting;
    RasterizerScope scope(&counting);
    RecordingRenderer r(Size(2272, 1280));  // twice the design size
    r.setDesignSize(Size(1136, 640));
    DrawState root;
    root.renderer = &r;
    Label* l = Label::createWithTTF("abcd", "f.ttf", 20);
    l->setAnchorPoint(Vec2(0, 0));
    l->visit(root);
    ASSERT_NE(r.lastTexture, nullptr);
    EXPECT_EQ(r.lastTexture->getPixelsWide(), 80);
    EXPECT_EQ(r.lastTexture->getPixelsHigh(), 40);
    // Drawn at its design size.
    ASSERT_EQ(r.drawn.size(), 4u);
    EXPECT_FLOAT_EQ(r.drawn[3].x - r.drawn[0].x, 40);
    EXPECT_FLOAT_EQ(r.drawn[3].y - r.drawn[0].y, 20);
}

}  // namespace
}  // namespace mf
