// The card sheets: 52 faces, 13 sword cards, the hammer card and the back, each 86 x 126, in
// four looks: two or four suit colours, each with the ordinary or the large corner index.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/pictures/Draw.h"
#include "tools/assetgen/pictures/Icons.h"
#include "tools/assetgen/pictures/Pictures.h"

namespace assetgen::pic {

namespace {

// The drawing code below uses literal coordinates laid out for an 86 x 126 card, so changing these
// two sizes moves the outline and the grid but does not scale the artwork.
constexpr int kW = 86;
constexpr int kH = 126;
constexpr double kRadius = 7;

// Ace is 1 and king is 13. The modulo wraps higher numbers, so 14 gives "A" again, but number must
// be at least 1, because 0 would index the table at -1.
const char* rankText(int number) {
    static const char* const kRanks[] = {"A", "2", "3",  "4", "5", "6", "7",
                                         "8", "9", "10", "J", "Q", "K"};
    return kRanks[(number - 1) % 13];
}

// How a sheet draws its faces.
struct Look {
    bool fourColour = false;  // spades black, hearts red, diamonds blue, clubs green
    bool largeIndex = false;  // the corner rank and suit half as large again
    // Also compared with "cards" in drawSheet to choose the sheet that supplies the previews.
    // Looks are built by position in drawCards, so the order of the three fields matters.
    const char* stem;         // the sheet's file name without ".plist" / ".png"
};

// Depends on the suit alone and not on the look, so the medallion tint in drawFace is the same in
// two-colour and four-colour sheets.
bool isRed(int suit) {
    return suit == 1 || suit == 3;
}

// In the four-colour look the suit indexes a table of four entries, so it must be 0 to 3.
Rgba suitColor(int suit, const Look& look) {
    if (look.fourColour) {
        // Suit 0 spades, 1 hearts, 2 clubs, 3 diamonds; the four stay apart in grey too.
        static const Rgba kFour[] = {hex(0x141418), hex(0xd0243a), hex(0x1d7a34), hex(0x1f4fc8)};
        return kFour[suit];
    }
    return isRed(suit) ? hex(0xd0243a) : hex(0x1c2448);
}

// The card's outline: a rounded rectangle one pixel inside the frame.
void cardShape(cairo_t* cr) {
    // Starts at y = 1 and is 123.5 high, so it ends at 124.5 and leaves room below for the
    // thickness that paperFace draws. It only adds the path; the caller fills it or clips to it.
    roundedRect(cr, 1, 1, kW - 2, kH - 2.5, kRadius);
}

// A paper face with a thin edge and a faint bottom thickness.
void paperFace(Canvas& c, const Rgba& top, const Rgba& bottom, const Rgba& edge) {
    cairo_t* cr = c.cr();
    // The same outline one pixel lower, ending at 125.5 and so still inside the frame. The face
    // painted next covers all of it but a thin strip at the bottom.
    roundedRect(cr, 1, 2, kW - 2, kH - 2.5, kRadius);
    setColor(cr, hex(0x000000, 0.35));
    cairo_fill(cr);
    cardShape(cr);
    setLinear(cr, 0, 0, 0, kH, {{0, top}, {1, bottom}});
    // The path is kept so that the edge is stroked along exactly the same outline.
    cairo_fill_preserve(cr);
    setColor(cr, edge);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// The rank in the top left corner with a small suit under it.
void cornerIndex(Canvas& c, const std::string& rank, int suit, const Rgba& color,
                 const Rgba* outline, bool large) {
    // The glyphs are added to the current path, so the path must be empty on entry; otherwise
    // leftover shapes would be filled along with the rank.
    cairo_t* cr = c.cr();
    const double k = large ? 1.5 : 1.0;
    // "10" is the only rank with two characters. The condensed face and slightly smaller size keep
    // it narrow enough for the corner.
    Font f = rank == "10" ? condensedBold(29 * k) : sansBold(31 * k);
    const TextBox box = measure(cr, f, rank);
    // The centre that puts the left edge of the ink at x = 6, or at x = 5 for "10".
    const double cx = 6 + box.width / 2 + (rank == "10" ? -1 : 0);
    // Narrow ranks share one centre line, x = 17, or 25.5 when large. Only a rank too wide for
    // that moves further right, so its ink does not come closer to the card's edge.
    const double cx2 = std::max(cx, 17.0 * k);
    cairo_save(cr);
    // The vertical centre is 22 for the ordinary index and 22 * 1.5 + 2 = 35 for the large one.
    centredTextPath(cr, f, rank, cx2, 22 * k + (large ? 2 : 0));
    // The outline is stroked before the fill, which then covers its inner half: of the 3 pixel
    // line about 1.5 stays visible around the glyph.
    if (outline != nullptr) {
        setColor(cr, *outline);
        cairo_set_line_width(cr, 3);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, color);
    cairo_fill(cr);
    // A negative suit means a rank with no suit under it; drawSword passes -1.
    if (suit >= 0) {
        suitPath(cr, suit, cx2, large ? 76 : 49, 17 * k);
        if (outline != nullptr) {
            setColor(cr, *outline);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke_preserve(cr);
        }
        setColor(cr, color);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// A big suit with a soft inner gradient.
void bigSuit(Canvas& c, int suit, double cx, double cy, double size, const Look& look) {
    cairo_t* cr = c.cr();
    const Rgba base = suitColor(suit, look);
    // The shadow is drawn first so that the suit covers its middle and only the soft rim shows.
    softShadow(
        c, [&](cairo_t* t) { suitPath(t, suit, cx, cy, size); }, 0, 1.5, 3,
        withAlpha(darken(base, 0.5), 0.35));
    cairo_save(cr);
    suitPath(cr, suit, cx, cy, size);
    setLinear(cr, cx - size / 2, cy - size / 2, cx + size / 2, cy + size / 2,
              {{0, lighten(base, 0.25)}, {1, darken(base, 0.15)}});
    // The shape is filled and then becomes the clip, so the white highlight painted over the whole
    // canvas shows only inside the suit. The restore at the end removes that clip.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    setRadial(cr, cx - size * 0.2, cy - size * 0.25, 0, size * 0.45,
              {{0, hex(0xffffff, 0.45)}, {1, hex(0xffffff, 0)}});
    cairo_paint(cr);
    cairo_restore(cr);
}

// Gold fill and dark edge shared by the court emblems.
void goldShape(cairo_t* cr, double top, double bottom) {
    // Works on the path the caller has just built and uses it up with the final fill. The stroke
    // comes first, so the fill hides its inner half. top and bottom only place the gradient, so
    // they should match the height of the shape.
    setColor(cr, hex(0x6a3a08));
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    setLinear(cr, 0, top, 0, bottom,
              {{0, hex(0xfff0a0)}, {0.5, hex(0xf4b830)}, {1, hex(0xc07818)}});
    cairo_fill(cr);
}

void pearl(cairo_t* cr, double x, double y, double r, const Rgba& c) {
    // cairo_arc draws a line from the current point if there is one, so the path must be empty
    // here. The callers have always just filled, which clears it.
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    setColor(cr, hex(0x5a2a08));
    cairo_set_line_width(cr, 1);
    cairo_stroke_preserve(cr);
    // The light centre sits up and to the left of the middle, which makes the disc look round.
    setRadial(cr, x - r * 0.3, y - r * 0.3, 0, r * 1.2, {{0, lighten(c, 0.7)}, {1, c}});
    cairo_fill(cr);
}

// The emblem over the big suit of a court card: a jester's cap (J), a tiara (Q), a crown (K).
void courtEmblem(Canvas& c, int number, double cx, double cy, double w) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // Drops any leftover path, because goldShape strokes and fills everything the path holds.
    cairo_new_path(cr);
    // w is the width of the base, not of the whole emblem: the crown's outer points reach 2 pixels
    // further on each side and the cap's horns 6.
    const double left = cx - w / 2, right = cx + w / 2;
    if (number == 13) {
        const double base = cy + 9, top = cy - 11;
        cairo_move_to(cr, left, base);
        cairo_line_to(cr, left - 2, top + 4);
        cairo_line_to(cr, cx - w * 0.25, cy - 1);
        cairo_line_to(cr, cx, top - 2);
        cairo_line_to(cr, cx + w * 0.25, cy - 1);
        cairo_line_to(cr, right + 2, top + 4);
        cairo_line_to(cr, right, base);
        cairo_close_path(cr);
        goldShape(cr, top, base);
        // The band is painted after the gold so that it covers the foot of the crown; the three
        // gems below are centred on it at base - 2.5.
        cairo_rectangle(cr, left, base - 5, w, 5);
        setColor(cr, hex(0xb06a12));
        cairo_fill(cr);
        pearl(cr, left - 2, top + 3, 2.6, hex(0xf0e0ff));
        pearl(cr, cx, top - 3, 3, hex(0xf0e0ff));
        pearl(cr, right + 2, top + 3, 2.6, hex(0xf0e0ff));
        pearl(cr, cx, base - 2.5, 2.4, hex(0xd0243a));
        pearl(cr, cx - w * 0.3, base - 2.5, 2, hex(0x3a5ad8));
        pearl(cr, cx + w * 0.3, base - 2.5, 2, hex(0x3a5ad8));
    } else if (number == 12) {
        const double base = cy + 8;
        cairo_move_to(cr, left, base);
        // Five peaks stand at quarters of the width, with heights 7, 11, 17, 11 and 7. For w = 30
        // they are 7.5 apart, and each valley lies 3.75 before the next peak.
        for (int i = 0; i <= 4; ++i) {
            const double x = left + w * i / 4.0;
            const double h = (i == 2) ? 17 : (i % 2 == 1 ? 11 : 7);
            if (i > 0) {
                cairo_line_to(cr, x - w / 8, base - 3);
            }
            cairo_line_to(cr, x, base - h);
        }
        cairo_line_to(cr, right, base);
        // Closes the tiara with a bottom edge that sags. With both control points at base + 4 the
        // curve reaches base + 3 at its lowest, which is the bottom passed to goldShape.
        cairo_curve_to(cr, right - w * 0.2, base + 4, left + w * 0.2, base + 4, left, base);
        cairo_close_path(cr);
        goldShape(cr, base - 17, base + 3);
        for (int i = 0; i <= 4; ++i) {
            const double x = left + w * i / 4.0;
            // The same height rule as in the outline loop above; change both together or the
            // pearls leave the tips.
            const double h = (i == 2) ? 17 : (i % 2 == 1 ? 11 : 7);
            pearl(cr, x, base - h, i == 2 ? 2.8 : 2.1, i == 2 ? hex(0xd0243a) : hex(0xf0e0ff));
        }
    } else {
        // Jester's cap: two drooping horns with bells.
        const double base = cy + 9;
        cairo_move_to(cr, left + 3, base);
        // The four curves mirror each other about cx. The horns end at left - 6 and right + 6 at
        // height cy - 2, and the bells are centred one pixel below those ends.
        cairo_curve_to(cr, left, cy - 4, left - 4, cy - 10, left - 6, cy - 2);
        cairo_curve_to(cr, left + 6, cy - 16, cx - 2, cy - 12, cx, cy - 4);
        cairo_curve_to(cr, cx + 2, cy - 12, right - 6, cy - 16, right + 6, cy - 2);
        cairo_curve_to(cr, right + 4, cy - 10, right, cy - 4, right - 3, base);
        cairo_close_path(cr);
        goldShape(cr, cy - 14, base);
        cairo_rectangle(cr, left + 3, base - 5, w - 6, 5);
        setColor(cr, hex(0x7a2a9a));
        cairo_fill(cr);
        pearl(cr, left - 6, cy - 1, 3, hex(0xffd24a));
        pearl(cr, right + 6, cy - 1, 3, hex(0xffd24a));
        pearl(cr, cx, cy - 5, 2.2, hex(0xd0243a));
    }
    cairo_restore(cr);
}

Canvas drawFace(int suit, int number, const Look& look) {
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    paperFace(c, hex(0xfffdf7), hex(0xf1ebdd), hex(0xa9a290));
    const Rgba color = suitColor(suit, look);
    cornerIndex(c, rankText(number), suit, color, nullptr, look.largeIndex);
    // A large index takes the upper left: the picture moves down and to the right.
    const bool big = look.largeIndex;
    // Numbers 11 to 13 take this branch, which are the ones courtEmblem has shapes for.
    if (number >= 11) {
        // Court card: a tinted medallion with a crown over the suit.
        cairo_save(cr);
        // The medallion always ends at x = 80 and y = 118. That makes it 50 x 80 from (30, 38), or
        // 36 x 56 from (44, 62) with a large index. The emblem and suit are centred on it: (30 +
        // 80) / 2 = 55 and (44 + 80) / 2 = 62.
        const double top = big ? 62 : 38, left = big ? 44 : 30;
        roundedRect(cr, left, top, 80 - left, 118 - top, 8);
        setLinear(cr, 0, top, 0, 118,
                  {{0, isRed(suit) ? hex(0xfde3e3) : hex(0xe2e6fb)},
                   {1, isRed(suit) ? hex(0xf6c9cc) : hex(0xc9cff2)}});
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xd9a33a));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        cairo_restore(cr);
        if (big) {
            courtEmblem(c, number, 62, 78, 22);
            bigSuit(c, suit, 62, 103, 26, look);
        } else {
            courtEmblem(c, number, 55, 58, 30);
            bigSuit(c, suit, 55, 94, 34, look);
        }
    } else if (big) {
        // At size 36 around (60, 98) the suit starts at x = 42, to the right of the large corner
        // suit, which ends near x = 38 when centred at 25.5.
        bigSuit(c, suit, 60, 98, 36, look);
    } else {
        bigSuit(c, suit, 52, 86, 50, look);
    }
    return c;
}

// The violet face shared by the sword and hammer cards.
void magicFace(Canvas& c, const Rgba& top, const Rgba& bottom) {
    cairo_t* cr = c.cr();
    paperFace(c, top, bottom, hex(0x0a0820));
    cairo_save(cr);
    cardShape(cr);
    // Clipping to the card's outline stops star glows from spilling into the transparent corners.
    cairo_clip(cr);
    // The fixed seed gives each sword card and the hammer card the same pattern of stars.
    starField(c, 0, 0, kW, kH, 26, 4242);
    roundedRect(cr, 4, 4, kW - 8, kH - 9, kRadius - 2);
    setColor(cr, palette::kGold);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

Canvas drawSword(int number, const Look& look) {
    Canvas c(kW, kH);
    magicFace(c, hex(0x3b2a86), hex(0x1a1448));
    cairo_t* cr = c.cr();
    // The blade, diagonal from lower left to upper right.
    const double angle = -kPi / 2 + 0.45;
    const double cx = 50, cy = 76;
    // Used for both the glow and the blade itself, so the two line up. Cairo stores path points
    // already transformed, so the turned outline survives the restore, and the gradient set
    // afterwards runs in plain card coordinates.
    auto blade = [&](cairo_t* t) {
        cairo_save(t);
        cairo_translate(t, cx, cy);
        cairo_rotate(t, angle + kPi / 2);
        cairo_move_to(t, -5, 18);
        cairo_line_to(t, -5, -30);
        cairo_line_to(t, 0, -42);
        cairo_line_to(t, 5, -30);
        cairo_line_to(t, 5, 18);
        cairo_close_path(t);
        cairo_restore(t);
    };
    softShadow(c, blade, 0, 0, 8, hex(0x9fd8ff, 0.9));
    cairo_save(cr);
    blade(cr);
    setLinear(cr, cx - 10, cy - 30, cx + 10, cy + 20,
              {{0, hex(0xffffff)}, {0.5, hex(0xc9d6ee)}, {1, hex(0x8190b8)}});
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x2a3050));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The blade's path has been used up by the stroke, so the axes can now be turned. The ridge
    // and the hilt are then written as if the sword stood upright around (0, 0).
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle + kPi / 2);
    cairo_move_to(cr, 0, 16);
    cairo_line_to(cr, 0, -36);
    setColor(cr, hex(0x6a78a8, 0.8));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Guard, grip and pommel.
    roundedRect(cr, -14, 18, 28, 5, 2.5);
    setLinear(cr, 0, 18, 0, 23, {{0, hex(0xfff0a0)}, {1, hex(0xc07818)}});
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x5a3008));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_rectangle(cr, -3, 23, 6, 13);
    setColor(cr, hex(0x6a2a80));
    cairo_fill(cr);
    cairo_arc(cr, 0, 38.5, 4, 0, 2 * kPi);
    setLinear(cr, 0, 34, 0, 43, {{0, hex(0xfff0a0)}, {1, hex(0xc07818)}});
    cairo_fill(cr);
    // The turn must be undone before cornerIndex, or the rank would be drawn tilted and out of
    // place.
    cairo_restore(cr);
    const Rgba outline = hex(0x2a1040);
    cornerIndex(c, rankText(number), -1, palette::kGold, &outline, look.largeIndex);
    return c;
}

// Takes no look, so the card is the same in all four sheets, as is the back.
Canvas drawHammerCard() {
    Canvas c(kW, kH);
    magicFace(c, hex(0x8a3a1c), hex(0x3a1030));
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // The gradient fades to zero alpha at radius 50, and cairo extends that last stop outwards, so
    // painting the whole canvas adds nothing beyond the glow.
    setRadial(cr, 43, 62, 0, 50, {{0, hex(0xffd070, 0.5)}, {1, hex(0xffd070, 0)}});
    cairo_paint(cr);
    cairo_restore(cr);
    drawHammerIcon(c, 43, 64, 62, -0.5);
    return c;
}

Canvas drawBack() {
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    paperFace(c, hex(0x2c2f8a), hex(0x15124a), hex(0x08071c));
    cairo_save(cr);
    cardShape(cr);
    cairo_clip(cr);
    // A fine lattice of diamonds.
    cairo_set_line_width(cr, 0.8);
    setColor(cr, hex(0x8a7cff, 0.22));
    // Each step adds two lines that run 126 to the right while crossing the full height, one down
    // and one up. Starting at -kH is what lets them cover the left side of the card too.
    for (int i = -kH; i < kW + kH; i += 10) {
        cairo_move_to(cr, i, 0);
        cairo_line_to(cr, i + kH, kH);
        cairo_move_to(cr, i, kH);
        cairo_line_to(cr, i + kH, 0);
    }
    // All lines go into one stroke. Stroked one by one, their translucent colour would build up at
    // each crossing.
    cairo_stroke(cr);
    setRadial(cr, 43, 63, 4, 60, {{0, hex(0x6a4ad0, 0.55)}, {1, hex(0x6a4ad0, 0)}});
    cairo_paint(cr);
    // Gold frame.
    roundedRect(cr, 5, 5, kW - 10, kH - 11, kRadius - 2);
    setColor(cr, palette::kGold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundedRect(cr, 8.5, 8.5, kW - 17, kH - 18, kRadius - 4);
    setColor(cr, withAlpha(palette::kGold, 0.5));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // Ends the clip to the card's outline before the moon is drawn.
    cairo_restore(cr);
    // The moon in the middle with two stars.
    softShadow(
        c, [&](cairo_t* t) { crescentPath(t, 43, 62, 20, 9, -6); }, 0, 0, 8, hex(0xffd060, 0.7));
    // Must use the same numbers as the glow above. The offset (9, -6) cuts the disc from the upper
    // right, so the lit part lies to the lower left.
    crescentPath(cr, 43, 62, 20, 9, -6);
    setLinear(cr, 23, 42, 63, 82, {{0, hex(0xfff6c8)}, {1, hex(0xe8a828)}});
    cairo_fill(cr);
    drawSparkle(c, 58, 46, 6, hex(0xfff0b0));
    drawSparkle(c, 62, 76, 4, hex(0xfff0b0));
    drawSparkle(c, 24, 30, 3.5, hex(0xd0c8ff));
    drawSparkle(c, 66, 102, 3.5, hex(0xd0c8ff));
    return c;
}

void drawSheet(PicturePack& pack, const Look& look) {
    struct Frame {
        std::string name;
        Canvas canvas;
    };
    // The order of this list sets both the cell in the grid and the order of entries in the plist.
    std::vector<Frame> frames;
    char name[32];
    for (int suit = 0; suit < 4; ++suit) {
        for (int number = 1; number <= 13; ++number) {
            // Numbers run on from suit to suit: the ace of suit 1 is 1 * 13 + 1 = 14, so
            // "allCards_14.png".
            std::snprintf(name, sizeof name, "allCards_%02d.png", suit * 13 + number);
            frames.push_back(Frame{name, drawFace(suit, number, look)});
        }
    }
    for (int number = 1; number <= 13; ++number) {
        std::snprintf(name, sizeof name, "sword-%d.png", number);
        frames.push_back(Frame{name, drawSword(number, look)});
    }
    frames.push_back(Frame{"card-klucz.png", drawHammerCard()});
    frames.push_back(Frame{"revers-1.png", drawBack()});

    // Frames lie in a grid with a 2 pixel gap so that filtering never bleeds between them.
    constexpr int kColumns = 10, kGap = 2;
    // Rounds up so that a part-filled last row still gets its space: 52 + 13 + 2 = 67 frames give
    // (67 + 9) / 10 = 7 rows and a sheet of 880 x 896.
    const int rows = (static_cast<int>(frames.size()) + kColumns - 1) / kColumns;
    Canvas sheet(kColumns * (kW + kGap), rows * (kH + kGap));
    const std::string stem = look.stem;
    // The text written is JSON in spite of the .plist name. Stem and frame names go in without
    // escaping, so they must not hold quotes or backslashes.
    std::string plist = "{\n  \"format\": \"moonfold-sheet-1\",\n  \"texture\": \"" + stem +
                        ".png\",\n  \"frames\": {\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Frame 13, for example, falls in column 3 of row 1, at x = 3 * 88 = 264 and y = 128.
        const int x = static_cast<int>(i % kColumns) * (kW + kGap);
        const int y = static_cast<int>(i / kColumns) * (kH + kGap);
        cairo_set_source_surface(sheet.cr(), frames[i].canvas.surface(), x, y);
        cairo_paint(sheet.cr());
        // snprintf cuts a longer line at 127 characters, which would break the JSON, so much
        // longer frame names need a larger buffer.
        char line[128];
        std::snprintf(line, sizeof line,
                      "    \"%s\": {\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}%s\n",
                      frames[i].name.c_str(), x, y, kW, kH, i + 1 < frames.size() ? "," : "");
        plist += line;
        // The four looks use the same frame names, so previews are taken from one sheet only.
        if (stem == "cards") {
            pack.preview(frames[i].name, frames[i].canvas);
        }
    }
    plist += "  }\n}\n";
    pack.add(stem + ".png", sheet);
    pack.writeText(stem + ".plist", plist);
}

}  // namespace

// The four sheets hold the same frame names at the same positions and differ only in their
// pictures and file names.
void drawCards(PicturePack& pack) {
    drawSheet(pack, Look{false, false, "cards"});
    drawSheet(pack, Look{true, false, "cards_4c"});
    drawSheet(pack, Look{false, true, "cards_big"});
    drawSheet(pack, Look{true, true, "cards_4c_big"});
}

}  // namespace assetgen::pic
