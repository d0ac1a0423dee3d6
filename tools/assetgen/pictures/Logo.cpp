// The pieces of the animated welcome logo: the bat, the title, two cards and a gold flourish.

#include <cmath>

#include "tools/assetgen/pictures/Draw.h"
#include "tools/assetgen/pictures/Icons.h"
#include "tools/assetgen/pictures/Pictures.h"

namespace assetgen::pic {

namespace {

// Paints the welcome logo as separate pictures, from the bat and the title to two tilted cards and
// a flourish, and adds them to the pack under login/ names. drawLogo calls the painters one after
// another; each makes its own canvas, so no drawing state passes between them. A shape needed more
// than once is kept in a small path function, which builds it first for the soft shadow and again
// for the visible fill or stroke.
void logoBat(PicturePack& pack) {
    Canvas c(260, 150);
    cairo_t* cr = c.cr();
    auto body = [](cairo_t* t) { batPath(t, 130, 78, 240, 0.06); };
    softShadow(c, body, 0, 0, 14, hex(0xb090ff, 0.7));
    cairo_save(cr);
    body(cr);
    setLinear(cr, 0, 20, 0, 140, {{0, hex(0x4a3280)}, {1, hex(0x140a28)}});
    cairo_fill_preserve(cr);
    setColor(cr, hex(0xa890e8));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The two eyes sit 6 pixels either side of x = 130, at 124 and 136. The glow fades to nothing
    // at radius 6, the same radius as its circle, so no hard edge shows.
    for (int s = -1; s <= 1; s += 2) {
        setRadial(cr, 130 + s * 6, 54, 0, 6, {{0, hex(0xfff4b0)}, {1, hex(0xffb020, 0)}});
        cairo_arc(cr, 130 + s * 6, 54, 6, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_arc(cr, 130 + s * 6, 54, 2.6, 0, 2 * kPi);
        setColor(cr, hex(0xffe060));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    pack.add("login/bat.png", c);
}

void logoTitle(PicturePack& pack) {
    Canvas c(560, 170);
    Headline title;
    title.font = serifBold(92);
    title.fill = {{0, hex(0xfffbe0)}, {0.5, hex(0xffd04a)}, {1, hex(0xd07a18)}};
    title.outline = hex(0x2a0c44);
    title.outlineWidth = 7;
    title.glow = hex(0xffb040, 0.6);
    title.glowRadius = 18;
    title.shadowDy = 5;
    const TextBox box = measure(c.cr(), title.font, "MOONFOLD");
    // Shrinks the font in proportion when the title is too wide, so 20 pixels stay free on each
    // side for outline and glow. A measured width of 650 would turn size 92 into 92 * 520 / 650 =
    // 73.6.
    if (box.width > 520) {
        title.font.size *= 520 / box.width;
    }
    drawHeadline(c, title, "MOONFOLD", 280, 62);
    Headline sub;
    sub.font = sansBold(34);
    sub.fill = {{0, hex(0xffffff)}, {1, hex(0xc8c0ff)}};
    sub.outline = hex(0x2a0c44);
    sub.outlineWidth = 4.5;
    sub.glow = hex(0x9080ff, 0.6);
    sub.glowRadius = 10;
    sub.shadowDy = 3;
    drawHeadline(c, sub, "S O L I T A I R E", 280, 136);
    pack.add("login/solitaire.png", c);
}

void logoCard(PicturePack& pack, const char* name, double angle, int suit) {
    Canvas c(150, 190);
    cairo_t* cr = c.cr();
    const double w = 96, h = 140;
    // Leaves the context moved and turned, so after this call the origin is the card's centre. The
    // caller must save the context first and restore it afterwards.
    auto body = [&](cairo_t* t) {
        cairo_translate(t, 75, 95);
        cairo_rotate(t, angle);
        roundedRect(t, -w / 2, -h / 2, w, h, 10);
    };
    softShadow(c, body, 0, 0, 12, hex(0xffd070, 0.8));
    cairo_save(cr);
    body(cr);
    setLinear(cr, 0, -h / 2, 0, h / 2, {{0, hex(0xfffdf7)}, {1, hex(0xece4d2)}});
    cairo_fill_preserve(cr);
    setColor(cr, palette::kGold);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    const Rgba color = suit == 1 ? hex(0xd0243a) : hex(0x1c2448);
    // Still in the card's own coordinates, so the suit and the letter turn with the card.
    suitPath(cr, suit, 0, 8, 62);
    setColor(cr, color);
    cairo_fill(cr);
    Font f = sansBold(34);
    centredTextPath(cr, f, "A", -28, -44);
    cairo_fill(cr);
    cairo_restore(cr);
    pack.add(name, c);
}

void logoFlourish(PicturePack& pack) {
    Canvas c(360, 70);
    cairo_t* cr = c.cr();
    auto swirl = [](cairo_t* t) {
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(t, 180 + side * 26, 35);
            cairo_curve_to(t, 180 + side * 80, 10, 180 + side * 120, 60, 180 + side * 160, 30);
            cairo_curve_to(t, 180 + side * 172, 22, 180 + side * 166, 12, 180 + side * 156, 18);
            cairo_new_sub_path(t);
        }
    };
    softShadow(
        c,
        [&](cairo_t* t) {
            swirl(t);
            cairo_set_line_width(t, 8);
            cairo_stroke(t);
            // The stroke above used up the path. This empty rectangle is all that is left when the
            // function returns, so filling the path afterwards covers nothing; the open curves
            // must not be filled.
            cairo_rectangle(t, 0, 0, 0, 0);
        },
        0, 0, 8, hex(0xffb040, 0.7));
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    swirl(cr);
    setColor(cr, hex(0x5a2a08));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // Stroking cleared the path, so the swirls are built again. Gold at 3.5 over brown at 6 leaves
    // a 1.25 pixel dark rim on both sides.
    swirl(cr);
    setLinear(cr, 0, 10, 0, 60, {{0, hex(0xfff0a8)}, {1, hex(0xe09a28)}});
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    // A crescent between the swirls.
    softShadow(
        c, [](cairo_t* t) { crescentPath(t, 180, 35, 20, 9, -6); }, 0, 0, 8, hex(0xffd060, 0.8));
    crescentPath(cr, 180, 35, 20, 9, -6);
    setLinear(cr, 160, 15, 200, 55, {{0, hex(0xfff6c8)}, {1, hex(0xe8a828)}});
    cairo_fill(cr);
    drawSparkle(c, 196, 18, 7, hex(0xfff0b0));
    pack.add("login/zorve_4.png", c);
}

}  // namespace

void drawLogo(PicturePack& pack) {
    logoBat(pack);
    logoTitle(pack);
    logoCard(pack, "login/card_left.png", -0.28, 0);
    logoCard(pack, "login/card_right.png", 0.28, 1);
    logoFlourish(pack);
}

}  // namespace assetgen::pic
