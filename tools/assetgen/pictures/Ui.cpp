// Interface pictures: buttons and check boxes, dialog panels and headers, stars, coins, locks,
// tool icons and the pieces of the map level buttons.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "tools/assetgen/pictures/Draw.h"
#include "tools/assetgen/pictures/Icons.h"
#include "tools/assetgen/pictures/Pictures.h"

namespace assetgen::pic {

namespace {

// The outline buttonBody() draws: Pill spans the canvas width with rounded corners, Round is a
// circle sized by the smaller of the width and the face height.
enum class Shape { Pill, Round };

// A glossy button filling the canvas: a darker base under the face gives it thickness; the
// pressed look sinks the face onto the base and dims it.
void buttonBody(Canvas& c, Shape shape, const Rgba& base, bool pressed) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // In both states faceY + depth is 8, so the base stays where it is and only the face moves, 4
    // pixels down when pressed. The base ends at h - 2, which leaves a little room for the shadow.
    const double depth = pressed ? 2 : 6;
    const double faceY = pressed ? 6 : 2;
    const double faceH = h - 10;
    // Adds the outline at height y, shrunk by inset on each side. The context is a parameter so
    // that the same outline serves softShadow() and the direct fills.
    auto face = [&](cairo_t* t, double y, double inset) {
        if (shape == Shape::Round) {
            // For a 72x72 button faceH is 62, so the radius is 29 at inset 0 and 26.5 at inset
            // 2.5.
            const double r = std::min(w, faceH) / 2 - 2 - inset;
            cairo_new_sub_path(t);
            cairo_arc(t, w / 2, y + faceH / 2, r, 0, 2 * kPi);
            cairo_close_path(t);
        } else {
            // The corner radius shrinks with the inset, which keeps the rim even round the
            // corners: on a 200x76 button it is 22 outside and 19.5 at inset 2.5.
            roundedRect(t, 3 + inset, y + inset, w - 6 - 2 * inset, faceH - 2 * inset,
                        std::min(22.0, faceH / 2) - inset);
        }
    };
    const Rgba color = pressed ? darken(base, 0.18) : base;
    softShadow(
        c, [&](cairo_t* t) { face(t, faceY + depth + 1, 0); }, 0, 0, 3, hex(0x000000, 0.55));
    cairo_save(cr);
    // Base (thickness).
    face(cr, faceY + depth, 0);
    setColor(cr, darken(base, 0.55));
    cairo_fill(cr);
    // Gold rim and face.
    face(cr, faceY, 0);
    setLinear(cr, 0, faceY, 0, faceY + faceH,
              {{0, hex(0xfff2b0)}, {0.5, hex(0xe8a830)}, {1, hex(0x8a4a10)}});
    cairo_fill(cr);
    // An inset of 2.5 leaves a gold rim of that width showing round the face.
    face(cr, faceY, 2.5);
    setLinear(cr, 0, faceY, 0, faceY + faceH,
              {{0, lighten(color, 0.35)}, {0.5, color}, {1, darken(color, 0.3)}});
    cairo_fill(cr);
    // Gloss on the upper half.
    cairo_save(cr);
    // Clipping to an inset of 4 keeps the gloss off the gold rim; the restore after the fill lifts
    // the clip again.
    face(cr, faceY, 4);
    cairo_clip(cr);
    if (shape == Shape::Round) {
        const double r = std::min(w, faceH) / 2;
        // The scale turns the circle into a flat ellipse. Cairo transforms path points as they are
        // added, so the ellipse outlives the restore, and the gradient below is again set in plain
        // canvas units.
        cairo_save(cr);
        cairo_translate(cr, w / 2, faceY + faceH * 0.3);
        cairo_scale(cr, 1, 0.6);
        cairo_arc(cr, 0, 0, r * 0.75, 0, 2 * kPi);
        cairo_restore(cr);
    } else {
        roundedRect(cr, 8, faceY + 4, w - 16, faceH * 0.42, std::min(18.0, faceH * 0.2));
    }
    setLinear(cr, 0, faceY, 0, faceY + faceH * 0.5,
              {{0, hex(0xffffff, pressed ? 0.25 : 0.5)}, {1, hex(0xffffff, 0.05)}});
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_restore(cr);
}

// The centre of a button's face, where icons and titles go.
double faceCentreY(const Canvas& c, bool pressed) {
    // Repeats the face position and height of buttonBody(), so the two must change together. For a
    // height of 72 it gives 33 raised and 37 pressed, which makes an icon sink with its face.
    return (pressed ? 6 : 2) + (c.height() - 10) / 2.0;
}

// Writes two pictures of the same size, stem.png and stem_p.png, the second one pressed. An empty
// icon leaves the face bare.
void writeButton(PicturePack& pack, const std::string& stem, int w, int h, Shape shape,
                 const Rgba& base, std::optional<Icon> icon, double iconScale = 0.72) {
    for (int pressed = 0; pressed <= 1; ++pressed) {
        Canvas c(w, h);
        buttonBody(c, shape, base, pressed != 0);
        if (icon) {
            // The size follows the face and not the whole canvas: a 200x76 button at the default
            // scale gets an icon of 66 * 0.72 = 47.52.
            const double size = std::min(w, h - 10) * iconScale;
            drawIcon(c, *icon, w / 2.0, faceCentreY(c, pressed != 0), size);
        }
        pack.add(stem + (pressed ? "_p.png" : ".png"), c);
    }
}

// The dialog panel: a gold frame round a deep violet field with faint stars; an optional title
// ribbon across the top.
void panel(Canvas& c, bool ribbon) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // With a ribbon the frame starts lower, at 30, so that the band, which runs from 4 to 60, lies
    // across its upper edge.
    const double top = ribbon ? 30 : 8;
    auto body = [&](cairo_t* t) { roundedRect(t, 8, top, w - 16, h - top - 12, 26); };
    softShadow(c, body, 0, 5, 8, hex(0x000000, 0.6));
    cairo_save(cr);
    body(cr);
    setLinear(cr, 0, top, 0, h, {{0, hex(0xfff0a8)}, {0.3, hex(0xe8a830)}, {1, hex(0x8a4a10)}});
    cairo_fill(cr);
    // The field is 6 pixels smaller than the frame on every side, and that strip of gold stays
    // visible as the border.
    roundedRect(cr, 14, top + 6, w - 28, h - top - 24, 21);
    setLinear(cr, 0, top, 0, h,
              {{0, hex(0x3a2e88)}, {0.55, palette::kPanel}, {1, palette::kPanelDark}});
    // The path is kept so that it can also become the clip. Until the restore, the stars, the glow
    // painted over everything and the inner field all stay inside the border.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // The number of stars grows with the area: 520x320 gives 47. The last argument depends on the
    // size alone, so it is the same on each run.
    starField(c, 14, top + 6, w - 28, h - top - 24, static_cast<int>(w * h / 3500),
              static_cast<std::uint64_t>(w * 7 + h));
    setRadial(cr, w / 2, top + 20, 10, w * 0.6, {{0, hex(0x8a70ff, 0.3)}, {1, hex(0x8a70ff, 0)}});
    cairo_paint(cr);
    // Inner field where content sits.
    roundedRect(cr, 30, top + (ribbon ? 58 : 26), w - 60, h - top - (ribbon ? 58 : 26) - 40, 16);
    setColor(cr, hex(0x0c0a2a, 0.35));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0xb8a8ff, 0.25));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Small moons in the four corners of the frame.
    const double cx[] = {26, w - 26};
    const double cy[] = {top + 18, h - 30};
    for (double x : cx) {
        for (double y : cy) {
            cairo_new_path(cr);
            crescentPath(cr, x, y, 6, 3, -2);
            setColor(cr, hex(0xffe7a0));
            cairo_fill(cr);
        }
    }
    if (ribbon) {
        // The ribbon takes 72% of the width up to a limit of 420: a panel 520 wide gets 374.4, one
        // 620 wide gets the full 420.
        const double rw = std::min(w * 0.72, 420.0);
        const double rx = (w - rw) / 2;
        auto band = [&](cairo_t* t) { roundedRect(t, rx, 4, rw, 56, 14); };
        softShadow(c, band, 0, 4, 5, hex(0x000000, 0.5));
        // Tails.
        for (int side = -1; side <= 1; side += 2) {
            // Each tail starts 10 pixels inside the band, which is drawn later and hides the
            // joint, so 28 of its 38 pixels stick out. The point at x1 - side * 12 cuts the notch,
            // because subtracting side moves back towards the band on either side.
            const double x0 = side < 0 ? rx + 10 : rx + rw - 10;
            const double x1 = x0 + side * 38;
            cairo_move_to(cr, x0, 16);
            cairo_line_to(cr, x1, 16);
            cairo_line_to(cr, x1 - side * 12, 40);
            cairo_line_to(cr, x1, 64);
            cairo_line_to(cr, x0, 64);
            cairo_close_path(cr);
            setColor(cr, hex(0x6a1848));
            cairo_fill(cr);
        }
        band(cr);
        setLinear(cr, 0, 4, 0, 60, {{0, hex(0xfff0a8)}, {1, hex(0x9a5412)}});
        cairo_fill(cr);
        // Three pixels smaller all round than the gold band beneath, which leaves a gold edge.
        roundedRect(cr, rx + 3, 7, rw - 6, 50, 11);
        setLinear(cr, 0, 7, 0, 57, {{0, hex(0xd04a8a)}, {0.5, hex(0xa02868)}, {1, hex(0x6a1446)}});
        cairo_fill(cr);
        roundedRect(cr, rx + 8, 10, rw - 16, 18, 8);
        setColor(cr, hex(0xffffff, 0.18));
        cairo_fill(cr);
    }
}

void writePanel(PicturePack& pack, const std::string& name, int w, int h, bool ribbon) {
    Canvas c(w, h);
    panel(c, ribbon);
    pack.add(name, c);
}

// A dark rounded capsule with a gold edge, for the header displays.
void capsule(Canvas& c, double x, double y, double w, double h) {
    cairo_t* cr = c.cr();
    // A radius of half the height makes the ends full half circles. The inner fill and the
    // highlight below follow the same rule with their own heights.
    auto body = [&](cairo_t* t) { roundedRect(t, x, y, w, h, h / 2); };
    softShadow(c, body, 0, 3, 4, hex(0x000000, 0.55));
    body(cr);
    setLinear(cr, 0, y, 0, y + h, {{0, hex(0xffe9a0)}, {0.5, hex(0xd89a2c)}, {1, hex(0x7a4010)}});
    cairo_fill(cr);
    roundedRect(cr, x + 2.5, y + 2.5, w - 5, h - 5, (h - 5) / 2);
    setLinear(cr, 0, y, 0, y + h, {{0, hex(0x2a2070)}, {1, hex(0x120e3a)}});
    cairo_fill(cr);
    roundedRect(cr, x + 8, y + 4, w - 16, h * 0.3, h * 0.15);
    setColor(cr, hex(0xffffff, 0.1));
    cairo_fill(cr);
}

// Each block draws one picture on a canvas of its own. pack.add() writes the pixels as they are at
// that moment, so it has to come last in its block.
void drawHeaders(PicturePack& pack) {
    {
        // The top bar: a dark glassy band with a gold line and a soft fade at its lower edge.
        Canvas c(1136, 80);
        cairo_t* cr = c.cr();
        setLinear(cr, 0, 0, 0, 80,
                  {{0, hex(0x0a0826, 0.92)}, {0.7, hex(0x1c1650, 0.78)}, {1, hex(0x1c1650, 0.0)}});
        cairo_rectangle(cr, 0, 0, 1136, 80);
        cairo_fill(cr);
        // The line sits just below y = 56, where the band starts its final fade. With a width of 2
        // it covers 57.5 to 59.5.
        cairo_move_to(cr, 0, 58.5);
        cairo_line_to(cr, 1136, 58.5);
        // This gradient runs along the line instead of down the band, so the gold is brightest in
        // the middle and fades to nothing at both ends.
        setLinear(cr, 0, 0, 1136, 0,
                  {{0, hex(0xf5c04a, 0)},
                   {0.2, hex(0xf5c04a, 0.8)},
                   {0.5, hex(0xfff0b0, 1)},
                   {0.8, hex(0xf5c04a, 0.8)},
                   {1, hex(0xf5c04a, 0)}});
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        pack.add("game/header.png", c);
    }
    {
        Canvas c(240, 64);
        capsule(c, 4, 6, 232, 50);
        // The star stands at 31, the middle of a capsule that runs from 6 to 56.
        starPath(c.cr(), 30, 31, 13, 6, 5);
        setColor(c.cr(), palette::kGold);
        cairo_fill(c.cr());
        pack.add("game/header_score.png", c);
    }
    {
        Canvas c(180, 60);
        capsule(c, 22, 8, 154, 44);
        // The coin is centred on the capsule's middle height and drawn after it, so it covers the
        // rounded left end.
        drawCoin(c, 30, 30, 22, false);
        pack.add("game/header_right.png", c);
    }
    {
        Canvas c(250, 84);
        capsule(c, 6, 10, 238, 64);
        pack.add("game/header_left.png", c);
    }
    {
        Canvas c(210, 56);
        capsule(c, 22, 7, 184, 42);
        drawCoin(c, 28, 28, 22, false);
        pack.add("common/gold.png", c);
    }
    {
        Canvas c(460, 96);
        capsule(c, 4, 6, 452, 84);
        pack.add("common/setting_bk.png", c);
    }
    {
        Canvas c(420, 90);
        cairo_t* cr = c.cr();
        // The same ribbon shape as in panel(), 10 pixels lower and with a fixed width. The tails
        // reach from 12 to 408, which leaves equal margins on a canvas 420 wide.
        const double rx = 40, rw = 340;
        for (int side = -1; side <= 1; side += 2) {
            const double x0 = side < 0 ? rx + 10 : rx + rw - 10;
            const double x1 = x0 + side * 38;
            cairo_move_to(cr, x0, 26);
            cairo_line_to(cr, x1, 26);
            cairo_line_to(cr, x1 - side * 12, 50);
            cairo_line_to(cr, x1, 74);
            cairo_line_to(cr, x0, 74);
            cairo_close_path(cr);
            setColor(cr, hex(0x6a1848));
            cairo_fill(cr);
        }
        // The shadow comes after the tails, so it also falls on them and the band seems to lie in
        // front.
        softShadow(
            c, [&](cairo_t* t) { roundedRect(t, rx, 14, rw, 56, 14); }, 0, 4, 5,
            hex(0x000000, 0.5));
        roundedRect(cr, rx, 14, rw, 56, 14);
        setLinear(cr, 0, 14, 0, 70, {{0, hex(0xfff0a8)}, {1, hex(0x9a5412)}});
        cairo_fill(cr);
        roundedRect(cr, rx + 3, 17, rw - 6, 50, 11);
        setLinear(cr, 0, 17, 0, 67, {{0, hex(0xd04a8a)}, {0.5, hex(0xa02868)}, {1, hex(0x6a1446)}});
        cairo_fill(cr);
        pack.add("common/ribbon.png", c);
    }
}

void drawDeckPictures(PicturePack& pack) {
    // The deck tray and the waste slot: sunken, softly lit wells with a gold edge.
    auto well = [](Canvas& c, double x, double y, double w, double h) {
        cairo_t* cr = c.cr();
        roundedRect(cr, x, y, w, h, 12);
        // Both ends of the gradient are partly transparent, so whatever lies behind the well shows
        // through.
        setLinear(cr, 0, y, 0, y + h, {{0, hex(0x0a0824, 0.75)}, {1, hex(0x221a5a, 0.7)}});
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xf5c04a, 0.75));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        roundedRect(cr, x + 5, y + 5, w - 10, h - 10, 9);
        setColor(cr, hex(0xb8a8ff, 0.25));
        cairo_set_line_width(cr, 1.2);
        // Dashes of 6 with gaps of 4. The temporary array lasts until the end of this statement,
        // which is enough because cairo copies the pattern.
        cairo_set_dash(cr, std::initializer_list<double>{6, 4}.begin(), 2, 0);
        cairo_stroke(cr);
        // Back to solid lines: the well does not save the context, so later strokes on the same
        // canvas would otherwise be dashed.
        cairo_set_dash(cr, nullptr, 0, 0);
    };
    {
        Canvas c(190, 136);
        well(c, 2, 2, 186, 132);
        crescentPath(c.cr(), 38, 68, 16, 7, -5);
        setColor(c.cr(), hex(0xf5c04a, 0.35));
        cairo_fill(c.cr());
        pack.add("game/deck_l.png", c);
    }
    {
        // The light round a playable card under the mouse: a gold ring a little larger than
        // the card, with a soft glow on both sides of it.
        Canvas c(96, 134);
        cairo_t* cr = c.cr();
        softShadow(
            c, [](cairo_t* t) { roundedRect(t, 6, 6, 84, 122, 8); }, 0, 0, 5, hex(0xffd24a, 0.9));
        // Clears everything inside the outline, so the middle is transparent and a card behind it
        // keeps its own colours. The clip limits the clearing, and the restore brings back both
        // the clip and the normal operator.
        cairo_save(cr);
        roundedRect(cr, 6, 6, 84, 122, 8);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        // The outline is one pixel outside the cleared area and the stroke is 3 wide, so the ring
        // covers the edge of the cut.
        roundedRect(cr, 5, 5, 86, 124, 8);
        setColor(cr, hex(0xffe27a));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        pack.add("game/card_glow.png", c);
    }
    {
        Canvas c(100, 136);
        well(c, 2, 2, 96, 132);
        // A faint flat mark: the outline has no opacity and the shadow is off, so only the pale
        // fill is left.
        IconStyle s;
        s.fill = hex(0xb8a8ff, 0.45);
        s.fill2 = hex(0xb8a8ff, 0.3);
        s.outline = hex(0x000000, 0);
        s.shadow = false;
        drawIcon(c, Icon::Undo, 50, 68, 50, s);
        pack.add("game/deck_r.png", c);
    }
}

}  // namespace

// Plain buttons go through writeButton(), which makes a raised and a pressed file from one stem.
// The switches and check boxes further down need other names and colours for their states, so they
// call buttonBody() themselves.
void drawButtons(PicturePack& pack) {
    // Buttons with white words on them are deep enough for the words to stand out at 4.5:1.
    const Rgba deepGreen = hex(0x1f7a3a);
    const Rgba green = hex(0x34a84a), red = hex(0xd0354a), gold = hex(0xf0a020),
               violet = hex(0x8048d0), orange = hex(0xf07a24), blue = hex(0x3a62d0),
               plum = hex(0xa83a8a);
    const std::optional<Icon> none;
    writeButton(pack, "welcome/btn_play", 260, 86, Shape::Pill, hex(0x5a34c8), none);
    writeButton(pack, "game/btn_end", 150, 64, Shape::Pill, plum, none);
    writeButton(pack, "common/btn_cancel", 200, 76, Shape::Pill, red, none);
    writeButton(pack, "common/btn_continue", 200, 76, Shape::Pill, deepGreen, none);
    writeButton(pack, "common/btn_yes", 200, 76, Shape::Pill, green, Icon::Check);
    writeButton(pack, "common/btn_no", 200, 76, Shape::Pill, red, Icon::Cross);
    writeButton(pack, "common/btn_rate", 200, 76, Shape::Pill, gold, Icon::Star);
    writeButton(pack, "common/btn_ad", 200, 76, Shape::Pill, violet, Icon::Video);
    writeButton(pack, "common/btn_next", 200, 76, Shape::Pill, green, Icon::ArrowRight);
    // The scale of 0.92 gives this icon 60.72 pixels, where the other buttons of this size get
    // 47.52.
    writeButton(pack, "common/btn_retry", 200, 76, Shape::Pill, orange, Icon::Retry, 0.92);
    writeButton(pack, "common/btn_close", 64, 64, Shape::Round, red, Icon::Cross, 0.5);
    writeButton(pack, "common/btn_home", 72, 72, Shape::Round, blue, Icon::Home, 0.55);
    writeButton(pack, "common/btn_stats", 72, 72, Shape::Round, blue, Icon::Chart, 0.5);
    writeButton(pack, "map/btn_current", 80, 80, Shape::Round, gold, Icon::Pointer, 0.55);
    writeButton(pack, "common/btn_access", 72, 72, Shape::Round, blue, Icon::Person, 0.6);
    // The check boxes of the accessibility page: an empty box, and the ticked mark over it.
    for (int on = 0; on <= 1; ++on) {
        Canvas c(48, 48);
        // Both states use the raised body at the same size, so the ticked picture covers the empty
        // box completely.
        buttonBody(c, Shape::Round, on ? deepGreen : hex(0x5a5478), false);
        if (on) {
            drawIcon(c, Icon::Check, 24, faceCentreY(c, false), 28);
        }
        pack.add(on ? "common/check_box_on.png" : "common/check_box.png", c);
    }
    writeButton(pack, "game/btn_refresh", 78, 78, Shape::Round, blue, Icon::Refresh, 0.6);
    writeButton(pack, "game/btn_hint", 78, 78, Shape::Round, gold, Icon::Bulb, 0.62);
    // The settings gear: the back, and the selected look that covers it.
    for (int selected = 0; selected <= 1; ++selected) {
        Canvas c(80, 80);
        // The selected look uses the pressed body, so the gear needs the same flag for its centre:
        // 41 instead of 37.
        buttonBody(c, Shape::Round, selected ? gold : violet, selected != 0);
        drawIcon(c, Icon::Gear, 40, faceCentreY(c, selected != 0), 40);
        pack.add(selected ? "common/btn_setting_p.png" : "common/btn_setting.png", c);
    }
    // Sound and music switches: on (the back) and off (the mark, which covers the back).
    for (int music = 0; music <= 1; ++music) {
        for (int off = 0; off <= 1; ++off) {
            Canvas c(72, 72);
            buttonBody(c, Shape::Round, off ? hex(0x5a5478) : blue, false);
            const double cy = faceCentreY(c, false);
            drawIcon(c, music ? Icon::Music : Icon::Speaker, 36, cy, 36);
            if (off) {
                // Drawn after the icon and on the same centre, so the bar crosses it.
                drawSlash(c, 36, cy, 40);
            }
            // A std::string is needed here because two string literals cannot be joined with +.
            std::string name = music ? "common/check_music" : "common/check_sound";
            pack.add(name + (off ? "_off.png" : ".png"), c);
        }
    }
    // The remove tool check box: back, pressed back and the glowing selected mark.
    for (int look = 0; look < 3; ++look) {
        Canvas c(78, 78);
        if (look == 2) {
            // The glow has to come before the body. Its circle has a radius of 34 and the button's
            // is 32, so a halo stays visible round the edge.
            softShadow(
                c, [](cairo_t* t) { cairo_arc(t, 39, 36, 34, 0, 2 * kPi); }, 0, 0, 8,
                hex(0xffd040, 0.9));
            buttonBody(c, Shape::Round, gold, true);
        } else {
            buttonBody(c, Shape::Round, violet, look == 1);
        }
        // Looks 1 and 2 both have a pressed body, so the wand moves down to 40 for either; look 0
        // keeps it at 36.
        drawWandIcon(c, 39, faceCentreY(c, look != 0), 46);
        // Indexed by look, so the order must match: raised, pressed, selected.
        const char* names[] = {"game/btn_remove.png", "game/btn_remove_p.png",
                               "game/btn_remove_on.png"};
        pack.add(names[look], c);
    }
}

// The dialogs here all have a ribbon, so their inner fields begin at y = 88. Pictures that fit no
// dialog, such as the headers and the deck wells, are added at the end.
void drawPanels(PicturePack& pack) {
    writePanel(pack, "login/exit_bk.png", 520, 320, true);
    writePanel(pack, "map/rate_bk.png", 540, 340, true);
    writePanel(pack, "map/prepare_bk.png", 540, 380, true);
    writePanel(pack, "map/unlock_bk.png", 540, 360, true);
    writePanel(pack, "game/more_card_bk.png", 600, 420, true);
    writePanel(pack, "game/game_result_bk.png", 620, 460, true);
    drawHeaders(pack);
    drawDeckPictures(pack);
}

void drawIcons(PicturePack& pack) {
    {
        Canvas c(48, 48);
        drawCoin(c, 24, 24, 20, false);
        pack.add("common/coin.png", c);
    }
    {
        Canvas c(34, 34);
        cairo_t* cr = c.cr();
        softShadow(
            c, [](cairo_t* t) { cairo_arc(t, 17, 17, 14, 0, 2 * kPi); }, 0, 1.5, 2,
            hex(0x000000, 0.5));
        // A pale disc of radius 15 under a red one of 13 leaves a ring 2 pixels wide.
        cairo_arc(cr, 17, 17, 15, 0, 2 * kPi);
        setColor(cr, hex(0xfff0b0));
        cairo_fill(cr);
        cairo_arc(cr, 17, 17, 13, 0, 2 * kPi);
        setLinear(cr, 0, 4, 0, 30, {{0, hex(0xf0506a)}, {1, hex(0xa01a32)}});
        cairo_fill(cr);
        pack.add("common/badge.png", c);
    }
    for (int won = 0; won <= 1; ++won) {
        Canvas c(80, 76);
        // Won and empty stars share centre and size, so one can replace the other without a shift.
        drawStar(c, 40, 40, 34, won != 0);
        pack.add(won ? "map/star.png" : "map/star_null.png", c);
    }
    for (int n = 0; n <= 3; ++n) {
        Canvas c(96, 40);
        // Three stars on an arc, the middle one higher and bigger.
        const double xs[] = {20, 48, 76};
        const double ys[] = {24, 18, 24};
        const double rs[] = {13, 16, 13};
        for (int i = 0; i < 3; ++i) {
            // Stars light up from the left: n = 2 lights the left and middle ones, n = 0 none.
            drawStar(c, xs[i], ys[i], rs[i], i < n);
        }
        pack.add("map/stars_" + std::to_string(n) + ".png", c);
    }
    {
        Canvas c(44, 52);
        drawPadlock(c, 22, 26, 44);
        pack.add("map/lock.png", c);
    }
    {
        Canvas c(110, 130);
        // Drawn anew at two and a half times the size of the small lock instead of being enlarged
        // from its pixels.
        drawPadlock(c, 55, 66, 110);
        pack.add("map/lock_big.png", c);
    }
    {
        Canvas c(60, 80);
        softShadow(
            c, [](cairo_t* t) { cairo_arc(t, 30, 40, 24, 0, 2 * kPi); }, 0, 0, 8,
            hex(0xffd040, 0.6));
        IconStyle s;
        s.fill = hex(0xfff4b0);
        s.fill2 = hex(0xf0a020);
        s.outline = hex(0x5a2408);
        s.outlineWidth = 0.05;
        drawIcon(c, Icon::Pointer, 30, 40, 70, s);
        pack.add("map/hintpointer.png", c);
    }
    {
        // The level button face: a moonstone medallion in a gold ring.
        Canvas c(96, 96);
        cairo_t* cr = c.cr();
        softShadow(
            c, [](cairo_t* t) { cairo_arc(t, 48, 50, 42, 0, 2 * kPi); }, 0, 3, 5,
            hex(0x000000, 0.6));
        // The gold disc has a radius of 43 and the stone on it 37, which leaves a ring of 6.
        cairo_arc(cr, 48, 47, 43, 0, 2 * kPi);
        setLinear(cr, 0, 4, 0, 90, {{0, hex(0xfff0a8)}, {0.5, hex(0xe0a030)}, {1, hex(0x8a4a10)}});
        cairo_fill(cr);
        cairo_arc(cr, 48, 47, 37, 0, 2 * kPi);
        // The centre of the gradient lies up and to the left of the disc's centre, so the stone
        // looks lit from that side.
        setRadial(cr, 40, 36, 4, 44,
                  {{0, hex(0x7a6ae0)}, {0.6, hex(0x3a2c92)}, {1, hex(0x1c1458)}});
        cairo_fill(cr);
        // The fill above used up the path, so the circle is added again for the clip. The clip is
        // never lifted, as only the highlight follows.
        cairo_arc(cr, 48, 47, 37, 0, 2 * kPi);
        cairo_clip(cr);
        cairo_save(cr);
        cairo_translate(cr, 48, 30);
        cairo_scale(cr, 1, 0.55);
        cairo_arc(cr, 0, 0, 30, 0, 2 * kPi);
        cairo_restore(cr);
        setLinear(cr, 0, 10, 0, 46, {{0, hex(0xffffff, 0.4)}, {1, hex(0xffffff, 0)}});
        cairo_fill(cr);
        pack.add("map/map_item.png", c);
    }
    {
        Canvas c(64, 64);
        IconStyle s;
        s.fill = hex(0x9fe0ff);
        s.fill2 = hex(0x3a7ae0);
        s.outline = hex(0x0a1a40);
        s.outlineWidth = 0.07;
        softShadow(
            c, [](cairo_t* t) { cairo_arc(t, 32, 32, 26, 0, 2 * kPi); }, 0, 0, 6,
            hex(0x80c0ff, 0.5));
        drawIcon(c, Icon::Refresh, 32, 32, 52, s);
        pack.add("shop/refresh.png", c);
    }
    {
        Canvas c(64, 64);
        softShadow(
            c, [](cairo_t* t) { cairo_arc(t, 32, 32, 26, 0, 2 * kPi); }, 0, 0, 6,
            hex(0xffd040, 0.45));
        drawWandIcon(c, 32, 32, 56);
        pack.add("shop/remove.png", c);
    }
    {
        // Five cards fanned, with "+5".
        Canvas c(150, 110);
        for (int i = 0; i < 5; ++i) {
            // The middle card, i = 2, is upright at x = 68 and the outer ones turn by 0.32 either
            // way. Later cards overlap earlier ones.
            drawMiniCard(c, 50 + i * 9, 56, 74, (i - 2) * 0.16, true);
        }
        Headline h;
        h.font = sansBold(40);
        h.outlineWidth = 4;
        h.shadowDy = 3;
        // Drawn last so that the text lies over the fan.
        drawHeadline(c, h, "+5", 118, 78);
        pack.add("game/more_cards.png", c);
    }
}

}  // namespace assetgen::pic
