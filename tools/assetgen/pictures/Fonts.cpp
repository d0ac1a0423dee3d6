// Fonts of the pack: the combo bitmap font (AngelCode BMFont text format), the digit strips of
// the atlas labels, and copies of free TrueType fonts under the names the game asks for.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/pictures/Draw.h"
#include "tools/assetgen/pictures/Pictures.h"

namespace assetgen::pic {

namespace {

// A glyph drawn like a headline into a cell.
void glyph(Canvas& c, const Font& font, const std::string& text, double x, double baseline,
           const Headline& style) {
    cairo_t* cr = c.cr();
    const TextBox box = measure(cr, font, text);
    const double cx = x + box.inkLeft + box.width / 2;
    const double cy = baseline + box.inkTop + box.inkHeight / 2;
    Headline h = style;
    h.font = font;
    drawHeadline(c, h, text, cx, cy);
}

void comboFont(PicturePack& pack) {
    const std::string chars = "0123456789x+";
    const Font font = sansBold(62);
    Headline style;
    style.fill = {{0, hex(0xfffbe0)}, {0.45, hex(0xffc83a)}, {1, hex(0xe86a18)}};
    style.outline = hex(0x3a1250);
    style.outlineWidth = 4.5;
    style.glow = hex(0xffb030, 0.0);
    style.shadowDy = 3;
    constexpr int kLine = 72, kBase = 60, kPad = 7;
    struct Entry {
        int id, x, width, xoffset, xadvance;
    };
    std::vector<Entry> entries;
    Canvas probe(8, 8);
    int x = 0;
    for (char ch : chars) {
        const std::string s(1, ch);
        const TextBox box = measure(probe.cr(), font, s);
        const int width = static_cast<int>(std::ceil(box.width)) + 2 * kPad;
        const int xoffset = static_cast<int>(std::floor(box.inkLeft)) - kPad;
        const int advance = static_cast<int>(std::lround(box.advance + style.outlineWidth));
        entries.push_back(Entry{static_cast<unsigned char>(ch), x, width, xoffset, advance});
        x += width + 2;
    }
    Canvas page(x, kLine + 4);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const Entry& e = entries[i];
        // Draw the glyph so that its image starts at the entry's x: the pen sits xoffset to the
        // left of it.
        glyph(page, font, std::string(1, chars[i]), e.x - e.xoffset, kBase, style);
    }
    pack.add("fonts/combo-num.png", page);
    std::string fnt;
    char line[256];
    std::snprintf(line, sizeof line,
                  "info face=\"combo-num\" size=62 bold=1 italic=0 charset=\"\" unicode=1 "
                  "stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,0\n");
    fnt += line;
    std::snprintf(line, sizeof line,
                  "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n", kLine,
                  kBase, page.width(), page.height());
    fnt += line;
    fnt += "page id=0 file=\"fonts/combo-num.png\"\n";
    std::snprintf(line, sizeof line, "chars count=%zu\n", entries.size());
    fnt += line;
    for (const Entry& e : entries) {
        std::snprintf(line, sizeof line,
                      "char id=%d x=%d y=0 width=%d height=%d xoffset=%d yoffset=0 "
                      "xadvance=%d page=0 chnl=15\n",
                      e.id, e.x, e.width, kLine + 4, e.xoffset, e.xadvance);
        fnt += line;
    }
    pack.writeText("fonts/combo-num.fnt", fnt);
}

// Ten digits in fixed cells, for the atlas labels of the result window.
void digitStrip(PicturePack& pack, const std::string& name, const Headline& style) {
    constexpr int kCellW = 30, kCellH = 42;
    Canvas c(kCellW * 10, kCellH);
    for (int d = 0; d < 10; ++d) {
        Headline h = style;
        drawHeadline(c, h, std::string(1, static_cast<char>('0' + d)), d * kCellW + kCellW / 2.0,
                     kCellH / 2.0);
    }
    pack.add(name, c);
}

struct FontChoice {
    const char* name;
    const char* source;
};

// The free fonts standing in for the game's font names. The Chinese one holds the whole GB 2312
// set and more, so every Chinese text of the game is covered.
const FontChoice kFonts[] = {
    {"fonts/Borghs_Normal.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"fonts/Fitzgerald_Regular.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"},
    {"fonts/PhattPhreddy.ttf", "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf"},
    {"fonts/FZCuYuan-M03S.ttf", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"},
};

}  // namespace

void drawFonts(PicturePack& pack) {
    comboFont(pack);
    Headline gold;
    gold.font = sansBold(36);
    gold.fill = {{0, hex(0xfffbe0)}, {0.5, hex(0xffcc40)}, {1, hex(0xe07a18)}};
    gold.outline = hex(0x3a1250);
    gold.outlineWidth = 3;
    gold.shadowDy = 2;
    digitStrip(pack, "common/num_gold.png", gold);
    Headline silver = gold;
    silver.fill = {{0, hex(0xffffff)}, {0.5, hex(0xd0d4f0)}, {1, hex(0x8088b8)}};
    silver.outline = hex(0x141a40);
    digitStrip(pack, "common/num_silver.png", silver);

    std::string aliases = "{\n";
    for (std::size_t i = 0; i < std::size(kFonts); ++i) {
        pack.copyFile(kFonts[i].source, kFonts[i].name);
        aliases += std::string("  \"") + kFonts[i].name + "\": \"" + kFonts[i].source + "\"" +
                   (i + 1 < std::size(kFonts) ? ",\n" : "\n");
    }
    aliases += "}\n";
    pack.writeText("fonts/aliases.json", aliases);
}

}  // namespace assetgen::pic
