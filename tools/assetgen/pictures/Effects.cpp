// Play screen effects: banners, the flying coin, the combo pieces, the undo hint, the particle
// glows, the bat frames and the lightning frames.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/pictures/Draw.h"
#include "tools/assetgen/pictures/Icons.h"
#include "tools/assetgen/pictures/Pictures.h"

namespace assetgen::pic {

namespace {

// The largest size up to `style.font.size` at which `text` fits in `maxWidth`.
Headline fitted(Canvas& c, Headline style, const std::string& text, double maxWidth) {
    const TextBox box = measure(c.cr(), style.font, text);
    const double need = box.width + style.outlineWidth * 2 + 4;
    if (need > maxWidth) {
        // Only the font size shrinks, in proportion: at size 50, a need of 500 against a maxWidth
        // of 400 gives size 40. Outline, glow radius and shadow offset keep the values the caller
        // set. The style is a by-value copy, so the caller must use the returned one.
        style.font.size *= maxWidth / need;
    }
    return style;
}

// Outline, glow radius and shadow offset are derived from the requested size, so a headline keeps
// its proportions: size 70 gives an outline of 6.3, a glow radius of 21 and a shadow drop of 4.2.
// The derivation runs before fitted(), which does not repeat it. Callers override fill, outline or
// glow afterwards for other colours.
Headline goldHeadline(double size) {
    Headline h;
    h.font = sansBold(size);
    h.fill = {{0, hex(0xfffbe0)}, {0.45, hex(0xffd24a)}, {1, hex(0xe8801a)}};
    h.outline = hex(0x3a1250);
    h.outlineWidth = size * 0.09;
    h.glow = hex(0xffb830, 0.75);
    h.glowRadius = static_cast<int>(size * 0.3);
    h.shadowDy = size * 0.06;
    return h;
}

// Rays behind a banner.
void starburst(Canvas& c, double cx, double cy, double r, const Rgba& color, int rays) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    for (int i = 0; i < rays; ++i) {
        const double a = i * 2 * kPi / rays;
        // Half the angular width of a ray. With 18 rays the spacing is 20 degrees and da is 4.5,
        // so a ray covers 9 degrees and leaves a gap of 11; the wedges meet only at the centre.
        const double da = kPi / rays * 0.45;
        cairo_move_to(cr, cx, cy);
        // The factor 0.27 flattens the circle of ray tips into an ellipse that suits a wide
        // banner. For the 520 by 150 picture r is 260, so the tips stay within about 70 pixels of
        // the centre line, inside the half height of 75.
        cairo_line_to(cr, cx + r * std::cos(a - da), cy + r * 0.27 * std::sin(a - da));
        cairo_line_to(cr, cx + r * std::cos(a + da), cy + r * 0.27 * std::sin(a + da));
        cairo_close_path(cr);
    }
    setRadial(cr, cx, cy, 0, r, {{0, withAlpha(color, 0.55)}, {1, withAlpha(color, 0)}});
    cairo_fill(cr);
    cairo_restore(cr);
}

// Layers are painted back to front: rays, headline, then sparkles on top of the letters. The rays
// take their colour from style.glow, so a recoloured style recolours them too. The seed fixes the
// sparkle positions, which makes the picture repeatable.
void banner(PicturePack& pack, const std::string& name, int w, int h, const std::string& text,
            Headline style, bool burst, std::uint64_t seed) {
    Canvas c(w, h);
    if (burst) {
        starburst(c, w / 2.0, h / 2.0, w * 0.5, style.glow, 18);
    }
    // The glow spreads to both sides of the text, so its radius is taken off the width twice: the
    // 520 wide banner at size 88 has a glow radius of 26 and leaves 468 for the text.
    style = fitted(c, style, text, w - style.glowRadius * 2.0);
    drawHeadline(c, style, text, w / 2.0, h / 2.0);
    Rng rng(seed);
    for (int i = 0; i < 5; ++i) {
        // One draw a statement, so that every compiler draws in the same order.
        const double r = rng.range(5, 10);
        const double y = rng.range(h * 0.12, h * 0.88);
        const double x = rng.range(w * 0.08, w * 0.92);
        drawSparkle(c, x, y, r, hex(0xfff6d0));
    }
    pack.add(name, c);
}

void drawCoinPicture(PicturePack& pack) {
    Canvas c(64, 64);
    // Radius 21 around the centre of a 64 pixel picture leaves 11 pixels on all sides for the
    // glow.
    drawCoin(c, 32, 32, 21, true);
    drawSparkle(c, 45, 18, 7, hex(0xffffff));
    pack.add("effect/gold.png", c);
}

void drawGlows(PicturePack& pack) {
    {
        Canvas c(64, 64);
        // The gradient reaches alpha 0 at radius 31, one pixel before the nearest edge at 32, so
        // painting the whole canvas shows no square border.
        setRadial(c.cr(), 32, 32, 0, 31,
                  {{0, hex(0xffffff)},
                   {0.2, hex(0xfff0a0, 0.95)},
                   {0.5, hex(0xff9a30, 0.5)},
                   {1, hex(0xff5010, 0)}});
        cairo_paint(c.cr());
        pack.add("effect/fire.png", c);
    }
    {
        Canvas c(64, 64);
        cairo_t* cr = c.cr();
        Rng rng(64);
        for (int i = 0; i < 6; ++i) {
            // The declarators are evaluated left to right, so the draws come as x, y, r. The
            // ranges keep a puff inside the 64 pixel picture: the extremes are 22 - 18 = 4 and 42
            // + 18 = 60. Overlapping puffs add up to a denser, uneven middle.
            const double x = rng.range(22, 42), y = rng.range(22, 42), r = rng.range(12, 18);
            setRadial(
                cr, x, y, 0, r,
                {{0, hex(0xe0d8ff, 0.45)}, {0.6, hex(0xa898d8, 0.22)}, {1, hex(0x8070c0, 0)}});
            cairo_arc(cr, x, y, r, 0, 2 * kPi);
            cairo_fill(cr);
        }
        pack.add("effect/smoke.png", c);
    }
    {
        Canvas c(32, 32);
        drawSparkle(c, 16, 16, 15, hex(0xffd860));
        pack.add("effect/spark.png", c);
    }
}

void drawCombo(PicturePack& pack) {
    {
        Canvas c(220, 80);
        Headline h = goldHeadline(52);
        h.fill = {{0, hex(0xfff6d0)}, {0.5, hex(0xffb43a)}, {1, hex(0xe0501a)}};
        // Fitting comes after the fill is replaced but depends only on font and outline; 210
        // leaves 5 pixels at either side of the 220 wide canvas.
        h = fitted(c, h, "COMBO", 210);
        drawHeadline(c, h, "COMBO", 110, 40);
        pack.add("effect/combo.png", c);
    }
    {
        Canvas c(48, 48);
        IconStyle s;
        s.fill = hex(0xfff0a0);
        s.fill2 = hex(0xf08a20);
        s.outline = hex(0x3a1250);
        s.outlineWidth = 0.09;
        drawIcon(c, Icon::Cross, 24, 24, 34, s);
        pack.add("effect/combo-x.png", c);
    }
}

// Makes one picture per count from 1 to 3, with a fan of that many small cards on the left and the
// text on the right.
void drawCardsLeft(PicturePack& pack) {
    for (int n = 1; n <= 3; ++n) {
        Canvas c(440, 110);
        for (int i = 0; i < n; ++i) {
            // Centres the fan around zero: three cards get angles -0.28, 0 and 0.28 and x
            // positions 38, 52 and 66; a single card stands upright at 52. Cards are drawn left to
            // right, so a later one overlaps the one before.
            const double a = (i - (n - 1) / 2.0) * 0.28;
            drawMiniCard(c, 52 + (i - (n - 1) / 2.0) * 14, 58, 70, a, false);
        }
        Headline h = goldHeadline(46);
        if (n == 3) {
            h.fill = {{0, hex(0xf2f0ff)}, {0.5, hex(0xb8b4e0)}, {1, hex(0x7a74b0)}};
            h.glow = hex(0x9088ff, 0.6);
        }
        char text[32];
        // Both formats take exactly one int, so the choice between singular and plural leaves the
        // argument list valid. The file name below keeps "cards" even for 1.
        std::snprintf(text, sizeof text, n == 1 ? "%d CARD LEFT" : "%d CARDS LEFT", n);
        // A width of 330 centred on x = 265 spans 100 to 430, to the right of the cards and inside
        // the 440 wide canvas.
        h = fitted(c, h, text, 330);
        drawHeadline(c, h, text, 265, 56);
        char name[40];
        std::snprintf(name, sizeof name, "effect/%d-cards.png", n);
        pack.add(name, c);
    }
}

// The glow a hint puts around a card (the deck is shown it scaled): warm moonlight around the
// card's edge, clear over the card itself so that the face still reads.
void drawHintGlow(PicturePack& pack) {
    constexpr double kW = 77.4, kH = 113.4, kPad = 28;
    // The casts drop the fraction, so the canvas is 133 by 169 pixels while the card rectangle
    // keeps its fractional size, starting at (28, 28).
    Canvas c(int(kW + 2 * kPad), int(kH + 2 * kPad));
    const auto edge = [](cairo_t* t) { roundedRect(t, kPad - 8, kPad - 8, kW + 16, kH + 16, 14); };
    // Twice, so that the glow reads on the bright card faces as well as on the night sky.
    softShadow(c, edge, 0, 0, 12, hex(0xffc030, 1));
    softShadow(c, edge, 0, 0, 6, hex(0xffe080, 1));
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // The bright rim is centred 3 pixels outside the card and is 4 wide, so it covers 1 to 5
    // pixels beyond the card's edge.
    roundedRect(cr, kPad - 3, kPad - 3, kW + 6, kH + 6, 10);
    cairo_set_line_width(cr, 4);
    setColor(cr, hex(0xfff8d8, 1));
    cairo_stroke(cr);
    roundedRect(cr, kPad + 1, kPad + 1, kW - 2, kH - 2, 7);
    // CLEAR erases to full transparency whatever the source colour is, so this must follow the
    // glow and the rim. The hole starts 1 pixel inside the card's edge and therefore leaves the
    // rim untouched. The restore below brings the normal operator back.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
    pack.add("effect/hint_glow.png", c);
}

// The blurred disc goes down first, so that the icon stays crisp on top of its glow.
void drawUndo(PicturePack& pack) {
    Canvas c(84, 84);
    softShadow(
        c, [](cairo_t* t) { cairo_arc(t, 42, 42, 30, 0, 2 * kPi); }, 0, 0, 10, hex(0x9ad0ff, 0.55));
    IconStyle s;
    s.fill = hex(0xffffff);
    s.fill2 = hex(0xbfe2ff);
    s.outline = hex(0x10204a);
    s.outlineWidth = 0.07;
    drawIcon(c, Icon::Undo, 42, 42, 64, s);
    pack.add("effect/undo.png", c);
}

// The plain banners share banner() and differ in size, style, rays and sparkle seed. The hammer
// one is composed by hand because its text must make room for an icon.
void drawBanners(PicturePack& pack) {
    banner(pack, "effect/play.png", 480, 140, "LET'S PLAY!", goldHeadline(70), false, 1);
    banner(pack, "effect/perfect.png", 520, 150, "PERFECT!", goldHeadline(88), true, 2);
    Headline ice = goldHeadline(60);
    ice.fill = {{0, hex(0xffffff)}, {0.5, hex(0xc8ecff)}, {1, hex(0x5aa8f0)}};
    ice.outline = hex(0x0e2250);
    ice.glow = hex(0x80d0ff, 0.8);
    banner(pack, "effect/ice-cleared.png", 480, 120, "ICE CLEARED!", ice, false, 3);
    {
        Canvas c(600, 140);
        drawHammerIcon(c, 66, 74, 96, -0.45);
        Headline h = goldHeadline(60);
        h.fill = {{0, hex(0xfff4d0)}, {0.5, hex(0xffa83a)}, {1, hex(0xd8481a)}};
        // A width of 420 centred on x = 362 spans 152 to 572, which keeps the text clear of the
        // hammer centred at 66.
        h = fitted(c, h, "HAMMER FOUND!", 420);
        drawHeadline(c, h, "HAMMER FOUND!", 362, 70);
        drawSparkle(c, 100, 30, 9, hex(0xfff6d0));
        pack.add("effect/hammer-found.png", c);
    }
}

}  // namespace

// The calls share only the pack; each picture has its own canvas and any random scatter a fixed
// seed, so reordering them changes the order of the add calls but not the pixels.
void drawEffects(PicturePack& pack) {
    drawCoinPicture(pack);
    drawGlows(pack);
    drawCombo(pack);
    drawCardsLeft(pack);
    drawUndo(pack);
    drawHintGlow(pack);
    drawBanners(pack);
}

void drawBats(PicturePack& pack) {
    for (int f = 1; f <= 8; ++f) {
        Canvas c(120, 80);
        cairo_t* cr = c.cr();
        // Phases run from 0 to 0.875. Phase 1 would equal phase 0, so leaving it out lets frame 8
        // lead back into frame 1 without a repeated picture.
        const double phase = (f - 1) / 8.0;
        // The body bobs against the wings: y grows downwards, so it is lowest at 44 with the wings
        // up in frame 1 and highest at 36 in frame 5. Shadow, gradient and eyes all use cy and
        // move along.
        const double cy = 40 + 4 * std::cos(phase * 2 * kPi);
        auto body = [&](cairo_t* t) { batPath(t, 60, cy, 112, phase); };
        softShadow(c, body, 0, 0, 6, hex(0x9a7ae0, 0.55));
        cairo_save(cr);
        body(cr);
        setLinear(cr, 0, cy - 30, 0, cy + 30, {{0, hex(0x3a2660)}, {1, hex(0x120a22)}});
        // Preserving the path lets the stroke below outline the same silhouette without building
        // it again.
        cairo_fill_preserve(cr);
        setColor(cr, hex(0x8a70c8, 0.8));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        // Eyes.
        for (int s = -1; s <= 1; s += 2) {
            cairo_arc(cr, 60 + s * 2.8, cy - 11.5, 1.6, 0, 2 * kPi);
            setColor(cr, hex(0xffd24a));
            cairo_fill(cr);
        }
        cairo_restore(cr);
        char name[40];
        std::snprintf(name, sizeof name, "effect/bat/bat%d.png", f);
        pack.add(name, c);
    }
}

// Builds the bolt once from a fixed seed and then renders eight frames of it, so the shape stays
// still while its visible length and brightness change.
void drawLightning(PicturePack& pack) {
    constexpr int kW = 480, kH = 600;
    // One bolt for all frames: a jagged main channel and a few branches.
    struct Segment {
        std::vector<std::pair<double, double>> pts;
        double width;
    };
    std::vector<Segment> bolt;
    Rng rng(2024);
    // Appends a polyline from (x0, y0) to (x1, y1) to the bolt and returns its points by value.
    // The copy matters: later calls push onto the same vector, which may reallocate and would
    // invalidate a reference into it.
    auto channel = [&](double x0, double y0, double x1, double y1, int steps, double jitter,
                       double width) {
        Segment s;
        s.width = width;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            // The end points get no jitter, so a channel starts and ends exactly where asked.
            // Jitter is horizontal only, which keeps y rising from point to point; the reach tests
            // below rely on that to stop at the first point past the limit.
            const double j = (i == 0 || i == steps) ? 0 : rng.range(-jitter, jitter);
            s.pts.emplace_back(x0 + (x1 - x0) * t + j, y0 + (y1 - y0) * t);
        }
        bolt.push_back(s);
        return bolt.back().pts;
    };
    const auto mainPts = channel(330, 0, 170, 560, 22, 26, 5);
    // Indices into the main channel's 23 points, so fewer than 16 steps there would put the last
    // one out of range. The branches leave at y of about 153, 280 and 407, going right, left and
    // right.
    for (int b : {6, 11, 16}) {
        const auto& p = mainPts[static_cast<std::size_t>(b)];
        const double dir = (b % 2 == 0) ? 1 : -1;
        // One draw a statement, so that every compiler draws in the same order.
        const double drop = rng.range(80, 140);
        const double reach = rng.range(70, 120);
        channel(p.first, p.second, p.first + dir * reach, p.second + drop, 7, 12, 2.2);
    }
    // Frame plan: how much of the bolt shows, its brightness and the sky flash.
    struct Plan {
        double reach, bolt, flash;
    };
    // Reach is a fraction of the picture height. At 0.25 the limit is 150, above the first branch,
    // so frame 0 shows only the top of the main channel; from frame 2 on the whole bolt shows.
    // Brightness returns to 1 in frame 5 as a second strike.
    const Plan plans[8] = {{0.25, 0.5, 0.25}, {0.6, 0.8, 0.45}, {1, 1, 0.9},    {1, 0.85, 0.6},
                           {1, 0.45, 0.3},    {1, 1, 0.75},     {1, 0.5, 0.35}, {1, 0.18, 0.12}};
    for (int f = 0; f < 8; ++f) {
        Canvas c(kW, kH);
        cairo_t* cr = c.cr();
        const Plan& p = plans[f];
        // The sky flash is a round glow that has faded out before it meets any edge of the
        // picture, so the picture's rectangle never shows.
        cairo_save(cr);
        // Maps the unit circle to a radius of 240 around (240, 240), so the gradient can be given
        // in unit coordinates. It meets the top and both sides exactly where its alpha is 0.
        cairo_translate(cr, kW / 2.0, kW / 2.0);
        cairo_scale(cr, kW / 2.0, kW / 2.0);
        setRadial(cr, 0, 0, 0, 1,
                  {{0, hex(0xd8d0ff, 0.55 * p.flash)},
                   {0.4, hex(0x8878e0, 0.25 * p.flash)},
                   {1, hex(0x5040a0, 0)}});
        cairo_paint(cr);
        cairo_restore(cr);
        auto path = [&](cairo_t* t, bool branches) {
            for (std::size_t si = 0; si < bolt.size(); ++si) {
                if (si > 0 && !branches) {
                    continue;
                }
                const auto& pts = bolt[si].pts;
                const double limit = kH * p.reach;
                bool started = false;
                for (const auto& pt : pts) {
                    if (pt.second > limit) {
                        break;
                    }
                    if (!started) {
                        cairo_move_to(t, pt.first, pt.second);
                        started = true;
                    } else {
                        cairo_line_to(t, pt.first, pt.second);
                    }
                }
                cairo_new_sub_path(t);
            }
        };
        // Glow, then the colored channel, then the white core.
        softShadow(
            c,
            [&](cairo_t* t) {
                // The polylines are open, and filling them would cover the area between their
                // points, so this function strokes them itself.
                path(t, true);
                cairo_set_line_width(t, 14);
                cairo_set_line_join(t, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke(t);
                // The stroke has consumed the path; an empty rectangle is left as the current
                // path, enclosing no area.
                cairo_rectangle(t, 0, 0, 0, 0);
            },
            0, 0, 16, hex(0xa898ff, 0.8 * p.bolt));
        cairo_save(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Strokes one segment at a time because widths differ: the main channel gets a 9 pixel
        // coloured band and a 3.5 pixel white core, a branch about 4 and 1.5. A branch that starts
        // below the reach leaves an empty path and draws nothing.
        for (std::size_t si = 0; si < bolt.size(); ++si) {
            cairo_new_path(cr);
            const auto& pts = bolt[si].pts;
            bool started = false;
            for (const auto& pt : pts) {
                if (pt.second > kH * p.reach) {
                    break;
                }
                if (!started) {
                    cairo_move_to(cr, pt.first, pt.second);
                    started = true;
                } else {
                    cairo_line_to(cr, pt.first, pt.second);
                }
            }
            setColor(cr, hex(0xc8c0ff, 0.9 * p.bolt));
            cairo_set_line_width(cr, bolt[si].width * 1.8);
            cairo_stroke_preserve(cr);
            setColor(cr, hex(0xffffff, p.bolt));
            cairo_set_line_width(cr, bolt[si].width * 0.7);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        char name[48];
        // Frame names count from 000 to 007, unlike the bat frames, which start at 1.
        std::snprintf(name, sizeof name, "effect/lightning/%03d.png", f);
        pack.add(name, c);
    }
}

}  // namespace assetgen::pic
