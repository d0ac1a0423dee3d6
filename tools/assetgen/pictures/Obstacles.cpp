// The obstacle overlays that sit on a card (rocks, ice, rice, snow, red snow, ivy) and the
// particle pictures of their bursts.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/pictures/Draw.h"
#include "tools/assetgen/pictures/Pictures.h"

namespace assetgen::pic {

namespace {

// Paints the obstacle overlays, their burst particles and their corner glyphs, and adds them to
// the pack under effect/ names. Rocks, ice and rice become horizontal strips of frames that show
// the obstacle building up; the snow covers and the ivy are single pictures. drawObstacles is the
// entry point and gives the painters their colours, seeds and numbers. Random detail comes from
// generators with fixed seeds, so the order and number of draws are part of the look: one extra
// draw shifts everything taken later from the same generator.
constexpr int kFrames = 9;
// Frame f is pasted at x = f * 96, which makes a strip 864 pixels wide.
constexpr int kFrameW = 96;

// A smooth irregular blob through `n` points around (cx, cy).
void blobPath(cairo_t* cr, double cx, double cy, double rx, double ry, int n, Rng& rng,
              double rough, double rotation = 0) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) {
        // The corners are spread evenly around an ellipse; n must be at least 1, because mid()
        // takes an index modulo n.
        const double a = rotation + i * 2 * kPi / n;
        // Scales the corner's distance from the centre to between 1 - rough and 1 + rough, for a
        // draw from 0 to 1. With rough 0.2 that is 0.8 to 1.2.
        const double k = 1 - rough + rough * 2 * rng.next();
        pts.emplace_back(cx + rx * k * std::cos(a), cy + ry * k * std::sin(a));
    }
    // The curve passes through the midpoints between neighbouring corners, and the corners only
    // pull on it. The modulo wraps the last corner round to the first, which closes the blob.
    auto mid = [&](int i) {
        const auto& p = pts[static_cast<std::size_t>(i % n)];
        const auto& q = pts[static_cast<std::size_t>((i + 1) % n)];
        return std::make_pair((p.first + q.first) / 2, (p.second + q.second) / 2);
    };
    cairo_new_sub_path(cr);
    auto m0 = mid(n - 1);
    cairo_move_to(cr, m0.first, m0.second);
    for (int i = 0; i < n; ++i) {
        const auto& p = pts[static_cast<std::size_t>(i)];
        auto m = mid(i);
        const auto prev = (i == 0) ? m0 : mid(i - 1);
        // Writes a quadratic curve with control point p as the cubic that cairo needs: both
        // control points lie two thirds of the way towards p. For prev 0, p 3 and m 6 they are 2
        // and 4. Neighbouring pieces meet on the straight line between two corners, so the joins
        // have no kink.
        cairo_curve_to(cr, (prev.first + 2 * p.first) / 3, (prev.second + 2 * p.second) / 3,
                       (m.first + 2 * p.first) / 3, (m.second + 2 * p.second) / 3, m.first,
                       m.second);
    }
    cairo_close_path(cr);
}

// ---- rocks ----------------------------------------------------------------------------------

struct Stone {
    // Centre, half-width and half-height in pixels, then the turn in radians.
    double x, y, rx, ry, rot;
    // Fixes the outline and the surface marks, so the stone looks the same in every frame it
    // appears in.
    std::uint64_t seed;
    // Passed to lighten() for both ends of the gradient, so the stone shifts in brightness as a
    // whole.
    double tone;
};

// Builds the same 16 stones on each call, 12 large and then 4 small. The order matters twice:
// drawRocks reveals the list from the front, and later stones are painted over earlier ones.
std::vector<Stone> rockPile() {
    std::vector<Stone> stones;
    Rng rng(1717);
    // Four rows of three, bottom row first: the order in which they land.
    for (int row = 3; row >= 0; --row) {
        for (int col = 0; col < 3; ++col) {
            const double x = 18 + col * 30 + rng.range(-3, 3);
            const double y = 17 + row * 30.5 + rng.range(-3, 3);
            // The braces make C++ evaluate these draws from left to right, so the values land in
            // the same fields with any compiler.
            stones.push_back(Stone{x, y, rng.range(19, 23), rng.range(17, 21), rng.range(0, kPi),
                                   rng.nextU64(), rng.range(-0.08, 0.08)});
        }
    }
    // A few small stones on top.
    for (int i = 0; i < 4; ++i) {
        // Half-widths of 9 to 12 stay under the limit of 14 in drawStone, so these small stones
        // get no crack.
        stones.push_back(Stone{rng.range(20, 76), rng.range(22, 104), rng.range(9, 12),
                               rng.range(8, 10), rng.range(0, kPi), rng.nextU64(),
                               rng.range(0.05, 0.18)});
    }
    return stones;
}

void drawStone(Canvas& c, const Stone& s, double dy, double alpha) {
    cairo_t* cr = c.cr();
    Rng rng(s.seed);
    auto path = [&](cairo_t* t) {
        // A fresh generator on each call gives the shadow, the fill and the outline the same
        // shape. The outer generator is kept for the surface marks.
        Rng r2(s.seed);
        blobPath(t, s.x, s.y + dy, s.rx, s.ry, 6, r2, 0.2, s.rot);
    };
    // The shadow is painted outside the group below, so it has to take the alpha itself: at 0.85
    // its strength is 0.45 * 0.85, about 0.38.
    softShadow(c, path, 1, 2.5, 3, hex(0x000000, 0.45 * alpha));
    cairo_save(cr);
    // Collects the whole stone in a group and fades it once at the end. Fading fill, marks and
    // outline one by one would let the lower layers show through the upper ones.
    cairo_push_group(cr);
    path(cr);
    const Rgba light = lighten(hex(0x9891aa), s.tone);
    const Rgba dark = lighten(hex(0x2a2638), s.tone);
    setLinear(cr, s.x - s.rx, s.y + dy - s.ry, s.x + s.rx, s.y + dy + s.ry,
              {{0, light}, {0.55, mix(light, dark, 0.5)}, {1, dark}});
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // Keeps the light, speckles and crack inside the stone. Clipping uses up the path, which is
    // why it is built again for the outline once the clip is lifted.
    cairo_clip(cr);
    // Light from the upper left, speckles and a crack.
    setRadial(cr, s.x - s.rx * 0.45, s.y + dy - s.ry * 0.5, 0, s.rx * 1.1,
              {{0, hex(0xffffff, 0.22)}, {1, hex(0xffffff, 0)}});
    cairo_paint(cr);
    for (int i = 0; i < 10; ++i) {
        const double px = s.x + rng.range(-s.rx, s.rx) * 0.8;
        const double py = s.y + dy + rng.range(-s.ry, s.ry) * 0.8;
        cairo_arc(cr, px, py, rng.range(0.5, 1.3), 0, 2 * kPi);
        setColor(cr, rng.next() < 0.5 ? hex(0x2a2640, 0.5) : hex(0xd8d4ea, 0.5));
        cairo_fill(cr);
    }
    if (s.rx > 14) {
        // The crack starts near the top edge and takes three steps down of 4 to 8 pixels,
        // wandering up to 5 sideways in each. It draws from the generator after the speckles, so
        // changing their number moves the crack too.
        double px = s.x + rng.range(-4, 4), py = s.y + dy - s.ry * 0.6;
        cairo_move_to(cr, px, py);
        for (int i = 0; i < 3; ++i) {
            px += rng.range(-5, 5);
            py += rng.range(4, 8);
            cairo_line_to(cr, px, py);
        }
        setColor(cr, hex(0x1e1b2e, 0.7));
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    path(cr);
    setColor(cr, hex(0x1f1c30));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void drawRocks(PicturePack& pack) {
    const std::vector<Stone> stones = rockPile();
    const int n = static_cast<int>(stones.size());
    Canvas strip(kFrameW * kFrames, 126);
    for (int f = 0; f < kFrames; ++f) {
        Canvas frame(kFrameW, 126);
        cairo_t* cr = frame.cr();
        // Frames 0 to 7 add stones; the newest ones are still falling. Frame 8 is settled.
        const int shown = f >= 7 ? n : std::max(1, (n * (f + 1)) / 8);
        // How many stones the frame before had shown; those from this index on are new. In frame 7
        // it is 14, so the last two are still falling, and in frame 8 it is 16, so none are.
        const int prevShown = f == 0 ? 0 : (f >= 8 ? n : std::max(1, (n * f) / 8));
        // Dark rubble between the stones, for the rows already filled.
        double top = 126;
        // Finds the highest stone centre so far. The rubble is clipped to start there and so rises
        // with the pile instead of showing above it.
        for (int i = 0; i < shown; ++i) {
            top = std::min(top, stones[static_cast<std::size_t>(i)].y);
        }
        cairo_save(cr);
        cairo_rectangle(cr, 0, top, kFrameW, 126 - top);
        cairo_clip(cr);
        Rng rr(99);
        roundedRect(cr, 6, 5, 84, 117, 8);
        setLinear(cr, 0, 0, 0, 126, {{0, hex(0x3a3650)}, {1, hex(0x24212f)}});
        cairo_fill(cr);
        cairo_restore(cr);
        for (int i = 0; i < shown; ++i) {
            // A new stone hangs 9 pixels above its place and is slightly faded; one frame later it
            // is drawn at rest.
            const bool falling = f < 8 && i >= prevShown;
            drawStone(frame, stones[static_cast<std::size_t>(i)], falling ? -9.0 : 0.0,
                      falling ? 0.85 : 1.0);
        }
        if (f == 8) {
            drawSparkle(frame, 70, 20, 7, hex(0xe0dcff, 0.8));
        }
        // Each frame is finished on its own canvas first, so a shadow reaching past the frame's
        // side is cut off there and does not spill into its neighbour.
        cairo_set_source_surface(strip.cr(), frame.surface(), f * kFrameW, 0);
        cairo_paint(strip.cr());
    }
    pack.add("effect/card-rocks.png", strip);
}

// ---- ice and rice ---------------------------------------------------------------------------

struct CrystalColors {
    // The top and bottom colours and the crack colour are used with the alpha they carry. Edge and
    // facet get their alpha where they are used.
    Rgba top, bottom, edge, facet, crack;
};

// Paints one whole block. The flash flag only brightens the shine bands and adds two sparkles, and
// takes no random draws, so the same seed gives matching facets and cracks with or without it.
void crystalBlock(Canvas& c, const CrystalColors& k, std::uint64_t seed, bool flash) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    auto body = [&](cairo_t* t) { roundedRect(t, 3, 3, w - 6, h - 6, 10); };
    softShadow(c, body, 0, 0, 5, withAlpha(k.edge, 0.5));
    cairo_save(cr);
    body(cr);
    setLinear(cr, 0, 0, w * 0.3, h, {{0, k.top}, {1, k.bottom}});
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // Facets: a fan of lighter and darker wedges from a point off the upper left.
    Rng rng(seed);
    double a0 = 0.05;
    while (a0 < kPi / 2) {
        // Each wedge begins where the last one ended, so there are no gaps. Steps of at least 0.12
        // radians make sure the loop ends, after 6 to 13 wedges. The length of 260 reaches well
        // past the far corner, about 184 away on a 96 by 140 canvas.
        const double a1 = a0 + rng.range(0.12, 0.3);
        cairo_move_to(cr, -10, -10);
        cairo_line_to(cr, -10 + 260 * std::cos(a0), -10 + 260 * std::sin(a0));
        cairo_line_to(cr, -10 + 260 * std::cos(a1), -10 + 260 * std::sin(a1));
        cairo_close_path(cr);
        setColor(cr, withAlpha(k.facet, rng.range(0.0, 0.12)));
        cairo_fill(cr);
        a0 = a1;
    }
    // Frost thickens toward the rim, leaving the middle clear enough to read the card.
    {
        // Frost gets its own canvas because the blur works on a whole surface and would smear the
        // facets. The clip on the main canvas then cuts off the half of the stroke that lies
        // outside the block.
        Canvas frost(c.width(), c.height());
        body(frost.cr());
        setColor(frost.cr(), withAlpha(k.edge, 0.75));
        cairo_set_line_width(frost.cr(), 16);
        cairo_stroke(frost.cr());
        blur(frost.surface(), 9);
        cairo_set_source_surface(cr, frost.surface(), 0, 0);
        cairo_paint(cr);
    }
    // Two shine bands.
    for (int i = 0; i < 2; ++i) {
        // The first band is 16 pixels wide from x = 14 and the second 8 wide from x = 40. Both
        // lean 60 pixels to the right on the way up.
        const double x = 14 + i * 26;
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x + 16 - i * 8, h);
        cairo_line_to(cr, x + 16 - i * 8 + 60, 0);
        cairo_line_to(cr, x + 60, 0);
        cairo_close_path(cr);
        setColor(cr, hex(0xffffff, flash ? 0.4 : 0.16));
        cairo_fill(cr);
    }
    // Cracks.
    for (int i = 0; i < 3; ++i) {
        double x = rng.range(15, w - 15), y = rng.range(20, h - 30);
        cairo_move_to(cr, x, y);
        for (int j = 0; j < 4; ++j) {
            x += rng.range(-8, 8);
            y += rng.range(3, 9);
            cairo_line_to(cr, x, y);
        }
        setColor(cr, k.crack);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // Frost in the corners.
    for (int corner = 0; corner < 4; ++corner) {
        // Corners 0 to 3 are upper left, upper right, lower left and lower right. The needles
        // point in random directions, and the clip hides whatever leaves the block.
        const double cx = corner % 2 == 0 ? 6 : w - 6;
        const double cy = corner < 2 ? 6 : h - 6;
        for (int j = 0; j < 7; ++j) {
            const double a = rng.range(0, 2 * kPi);
            const double l = rng.range(6, 16);
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + l * std::cos(a), cy + l * std::sin(a));
        }
        setColor(cr, hex(0xffffff, 0.55));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // The clip is gone by now, so the border keeps its full width instead of losing its outer
    // half.
    cairo_save(cr);
    body(cr);
    setColor(cr, withAlpha(k.edge, 0.95));
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    roundedRect(cr, 6.5, 6.5, w - 13, h - 13, 7);
    setColor(cr, hex(0xffffff, 0.4));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
    if (flash) {
        drawSparkle(c, 24, 20, 12, hex(0xffffff));
        drawSparkle(c, 72, 108, 8, hex(0xffffff));
    }
}

void drawCrystalStrip(PicturePack& pack, const std::string& name, const CrystalColors& k,
                      std::uint64_t seed) {
    constexpr int kH = 140;
    Canvas full(kFrameW, kH);
    crystalBlock(full, k, seed, false);
    Canvas flashed(kFrameW, kH);
    crystalBlock(flashed, k, seed, true);
    Canvas strip(kFrameW * kFrames, kH);
    Rng edge(seed + 5);
    // Thirteen offsets for the growing edge, drawn once for the whole strip so that the front
    // keeps its outline while it rises.
    std::vector<double> jag(13);
    for (double& j : jag) {
        j = edge.range(-6, 6);
    }
    for (int f = 0; f < kFrames; ++f) {
        Canvas frame(kFrameW, kH);
        cairo_t* cr = frame.cr();
        if (f >= 7) {
            // Frame 7 (the first one shown) and frame 8 (the one that stays) are the whole block.
            cairo_set_source_surface(cr, f == 7 ? flashed.surface() : full.surface(), 0, 0);
            cairo_paint(cr);
        } else {
            // The ice grows up from the bottom with a jagged, bright front.
            const double p = (f + 1) / 7.4;
            const double front = kH * (1 - p);
            cairo_save(cr);
            cairo_move_to(cr, 0, kH);
            for (std::size_t i = 0; i < jag.size(); ++i) {
                const double x = kFrameW * static_cast<double>(i) / (jag.size() - 1);
                // The teeth flatten as the block fills: their scale falls from about 0.93 in frame
                // 0 to 0.53 in frame 6.
                cairo_line_to(cr, x, front + jag[i] * (1 - p * 0.5));
            }
            cairo_line_to(cr, kFrameW, kH);
            cairo_close_path(cr);
            cairo_clip(cr);
            cairo_set_source_surface(cr, full.surface(), 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_save(cr);
            // Starts without a current point, so cairo treats the first line_to below as a
            // move_to. The clip was restored first; otherwise it would cut away the upper half of
            // the bright line.
            cairo_new_path(cr);
            for (std::size_t i = 0; i < jag.size(); ++i) {
                const double x = 4 + (kFrameW - 8) * static_cast<double>(i) / (jag.size() - 1);
                cairo_line_to(cr, x, front + jag[i] * (1 - p * 0.5));
            }
            setColor(cr, hex(0xffffff, 0.85));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            cairo_restore(cr);
            // Multiplication and remainder come before the addition, so x is 20 + ((f * 9) % 56).
            // Over frames 0 to 6 the sparkle moves from 20 to 74.
            drawSparkle(frame, 20 + f * 9 % 56, front + 2, 6, hex(0xffffff));
        }
        cairo_set_source_surface(strip.cr(), frame.surface(), f * kFrameW, 0);
        cairo_paint(strip.cr());
    }
    pack.add(name, strip);
}

// ---- snow -----------------------------------------------------------------------------------

struct SnowColors {
    // Shade serves for the soft patches, the darker right side and the rim, with a different alpha
    // for each.
    Rgba top, bottom, shade, sparkle;
};

void drawSnowCover(PicturePack& pack, const std::string& name, const SnowColors& k,
                   std::uint64_t seed) {
    Canvas c(96, 140);
    cairo_t* cr = c.cr();
    Rng rng(seed);
    // A drift: rounded lumps along the top, straight sides, a soft bottom.
    auto cover = [&](cairo_t* t) {
        // Reseeded on each call, so the shadow, body, rim and cut-out have the same lumps.
        Rng r2(seed);
        roundedRect(t, 3, 20, 90, 117, 12);
        for (int i = 0; i < 5; ++i) {
            const double x = 12 + i * 18 + r2.range(-2, 2);
            const double r = r2.range(10, 13);
            cairo_new_sub_path(t);
            cairo_arc(t, x, 22 + r2.range(-2, 3), r, 0, 2 * kPi);
            cairo_close_path(t);
        }
    };
    softShadow(c, cover, 0, 2, 4, hex(0x000000, 0.35));
    cairo_save(cr);
    cover(cr);
    // The lumps overlap the slab and each other. The winding rule fills them as one shape, where
    // the even-odd rule would leave holes in the overlaps. The clip below follows the same rule.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    setLinear(cr, 0, 4, 0, 140, {{0, k.top}, {1, k.bottom}});
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // Soft shading under the lumps and along the right side.
    for (int i = 0; i < 9; ++i) {
        const double x = rng.range(10, 86), y = rng.range(30, 130), r = rng.range(12, 26);
        setRadial(cr, x, y, 0, r, {{0, withAlpha(k.shade, 0.3)}, {1, withAlpha(k.shade, 0)}});
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_fill(cr);
    }
    setLinear(cr, 50, 0, 96, 0, {{0, withAlpha(k.shade, 0)}, {1, withAlpha(k.shade, 0.45)}});
    cairo_paint(cr);
    setRadial(cr, 30, 22, 0, 40, {{0, hex(0xffffff, 0.8)}, {1, hex(0xffffff, 0)}});
    cairo_paint(cr);
    cairo_restore(cr);
    // A soft edge in the shade colour gives the drift its shape.
    Canvas edge(c.width(), c.height());
    cover(edge.cr());
    cairo_set_fill_rule(edge.cr(), CAIRO_FILL_RULE_WINDING);
    setColor(edge.cr(), withAlpha(k.shade, 0.9));
    cairo_fill(edge.cr());
    // Cut away the same shape moved down and softened: what is left is a rim along the top.
    cairo_set_operator(edge.cr(), CAIRO_OPERATOR_DEST_OUT);
    {
        Canvas inner(c.width(), c.height());
        // The shift of 2 pixels leaves the top edge uncovered by the cut-out, and the blur turns
        // the remaining strip into a gradual fade.
        cairo_translate(inner.cr(), 0, 2);
        cover(inner.cr());
        setColor(inner.cr(), hex(0xffffff));
        cairo_fill(inner.cr());
        blur(inner.surface(), 3);
        cairo_set_source_surface(edge.cr(), inner.surface(), 0, 0);
        cairo_paint(edge.cr());
    }
    cairo_set_source_surface(cr, edge.surface(), 0, 0);
    cairo_paint_with_alpha(cr, 0.6);
    for (int i = 0; i < 7; ++i) {
        // One draw a statement, so that every compiler draws in the same order.
        const double r = rng.range(3, 6);
        const double y = rng.range(14, 128);
        const double x = rng.range(12, 84);
        drawSparkle(c, x, y, r, k.sparkle);
    }
    pack.add(name, c);
}

// ---- ivy ------------------------------------------------------------------------------------

void ivyLeafPath(cairo_t* cr, double x, double y, double size, double angle) {
    // Cairo stores path points already transformed, so the leaf stays in place after the restore.
    // Dropping the scale again keeps the caller's line widths in pixels.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, size, size);
    cairo_new_sub_path(cr);
    // The leaf is drawn one unit long, with the stem at the origin and the tip at (0, -1). So size
    // is its length, and at angle 0 it points up.
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, -0.2, -0.05, -0.5, -0.1, -0.48, -0.35);
    cairo_curve_to(cr, -0.4, -0.42, -0.3, -0.4, -0.22, -0.5);
    cairo_curve_to(cr, -0.18, -0.8, -0.05, -0.9, 0, -1.0);
    cairo_curve_to(cr, 0.05, -0.9, 0.18, -0.8, 0.22, -0.5);
    cairo_curve_to(cr, 0.3, -0.4, 0.4, -0.42, 0.48, -0.35);
    cairo_curve_to(cr, 0.5, -0.1, 0.2, -0.05, 0, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void drawLeaf(Canvas& c, double x, double y, double size, double angle, const Rgba& color) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    ivyLeafPath(cr, x, y, size, angle);
    // The outline is stroked before the fill, which then covers its inner half. Of the 1.2 pixels,
    // 0.6 remain around the leaf.
    setColor(cr, darken(color, 0.6));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke_preserve(cr);
    // The vector from stem to tip: (0, -size) turned by the angle. It makes the gradient run along
    // the leaf however it is turned.
    const double dx = std::sin(angle) * size, dy = -std::cos(angle) * size;
    setLinear(cr, x, y, x + dx, y + dy, {{0, darken(color, 0.25)}, {1, lighten(color, 0.2)}});
    cairo_fill(cr);
    // Veins.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 0, -0.85 * size);
    cairo_move_to(cr, 0, -0.3 * size);
    cairo_line_to(cr, -0.35 * size, -0.38 * size);
    cairo_move_to(cr, 0, -0.3 * size);
    cairo_line_to(cr, 0.35 * size, -0.38 * size);
    setColor(cr, lighten(color, 0.45));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawIvy(PicturePack& pack) {
    constexpr int kW = 100, kH = 112;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    Rng rng(3131);
    struct Vine {
        // The vine runs from (x0, bottom of the picture) to (x1, top). Sway pushes the two control
        // points sideways in opposite directions, which gives an S-shaped bend.
        double x0, x1, top, sway;
    };
    const Vine vines[] = {{12, 26, 52, 10}, {34, 40, 14, -8}, {58, 50, 30, 9}, {84, 74, 48, -10}};
    const Rgba greens[] = {hex(0x2f7d3a), hex(0x45a04a), hex(0x5cb85a), hex(0x2a6a40)};
    for (const Vine& v : vines) {
        cairo_move_to(cr, v.x0, kH);
        cairo_curve_to(cr, v.x0 + v.sway, kH - (kH - v.top) * 0.35, v.x1 - v.sway,
                       kH - (kH - v.top) * 0.7, v.x1, v.top);
        setColor(cr, hex(0x2a3a18));
        cairo_set_line_width(cr, 4);
        // The path is kept for the lighter stroke, 2 wide over 4, which leaves a dark edge of 1
        // pixel on each side.
        cairo_stroke_preserve(cr);
        setColor(cr, hex(0x6a7a2a));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // Leaves along each vine, bigger near the ground.
    for (const Vine& v : vines) {
        const int count = 6;
        // Both ends are included, which gives seven leaves on a vine: t = 0 at the ground and t =
        // 1 at the tip.
        for (int i = 0; i <= count; ++i) {
            const double t = static_cast<double>(i) / count;
            const double u = 1 - t;
            // Point on the cubic.
            const double p0x = v.x0, p1x = v.x0 + v.sway, p2x = v.x1 - v.sway, p3x = v.x1;
            const double p0y = kH, p1y = kH - (kH - v.top) * 0.35, p2y = kH - (kH - v.top) * 0.7,
                         p3y = v.top;
            const double x =
                u * u * u * p0x + 3 * u * u * t * p1x + 3 * u * t * t * p2x + t * t * t * p3x;
            const double y =
                u * u * u * p0y + 3 * u * u * t * p1y + 3 * u * t * t * p2y + t * t * t * p3y;
            // Leaves alternate left and right, tilted 0.5 to 1.1 radians from upright. Their size
            // falls from about 20 at the ground to 12 at the tip, give or take 2.
            const double side = (i % 2 == 0) ? -1 : 1;
            const double size = 20 - 8 * t + rng.range(-2, 2);
            const double angle = side * rng.range(0.5, 1.1);
            softShadow(
                c, [&](cairo_t* t2) { ivyLeafPath(t2, x, y, size, angle); }, 1, 2, 2,
                hex(0x000000, 0.35));
            // The number passed to below() has to match the number of greens.
            drawLeaf(c, x, y, size, angle, greens[rng.below(4)]);
        }
    }
    pack.add("effect/ivy.png", c);
}

// ---- particles ------------------------------------------------------------------------------

void particleStone(PicturePack& pack, int k) {
    Canvas c(32, 32);
    cairo_t* cr = c.cr();
    Rng rng(500 + k);
    auto path = [&](cairo_t* t) {
        // The same seed for the shadow and the body keeps the two outlines alike. The number k
        // also serves as the turn in radians, so the stones differ in shape and direction.
        Rng r2(500 + k);
        blobPath(t, 16, 16, 11, 9, 6, r2, 0.3, k);
    };
    softShadow(c, path, 1, 1.5, 2, hex(0x000000, 0.5));
    path(cr);
    setLinear(cr, 5, 5, 27, 27, {{0, hex(0xb0abc4)}, {1, hex(0x4a4562)}});
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x1f1c30));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    pack.add("effect/stone-particle" + std::to_string(k) + ".png", c);
}

void particleShard(PicturePack& pack, const std::string& name, int k, const Rgba& light,
                   const Rgba& deep) {
    Canvas c(32, 32);
    cairo_t* cr = c.cr();
    // The seed depends on k alone, so ice and rice shards with the same number share angle and
    // shape and differ only in colour.
    Rng rng(700 + k * 13);
    const double a = rng.range(0, kPi);
    auto path = [&](cairo_t* t) {
        cairo_save(t);
        cairo_translate(t, 16, 16);
        cairo_rotate(t, a);
        cairo_move_to(t, 0, -13);
        // Odd numbers get a wider shard: the right corner is at 7 for odd k and at 5 for even k.
        cairo_line_to(t, 5 + k % 2 * 2, -2);
        cairo_line_to(t, 2, 12);
        cairo_line_to(t, -5, 3);
        cairo_close_path(t);
        cairo_restore(t);
    };
    softShadow(c, path, 0, 0, 3, withAlpha(light, 0.8));
    path(cr);
    setLinear(
        cr, 6, 4, 26, 28,
        {{0, hex(0xffffff, 0.95)}, {0.5, withAlpha(light, 0.85)}, {1, withAlpha(deep, 0.85)}});
    cairo_fill_preserve(cr);
    setColor(cr, hex(0xffffff, 0.9));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    pack.add(name, c);
}

void particleFlake(PicturePack& pack, const std::string& name, int style, const Rgba& color) {
    Canvas c(32, 32);
    cairo_t* cr = c.cr();
    // Style 0 is a soft round ball, style 1 a six-armed flake, and any other value a clump of five
    // small balls. The ball fades out at radius 14, inside the 16 available, so the picture's edge
    // does not cut it.
    if (style == 0) {
        setRadial(cr, 16, 16, 0, 14,
                  {{0, hex(0xffffff)}, {0.4, withAlpha(color, 0.9)}, {1, withAlpha(color, 0)}});
        cairo_paint(cr);
    } else if (style == 1) {
        softShadow(
            c, [&](cairo_t* t) { cairo_arc(t, 16, 16, 10, 0, 2 * kPi); }, 0, 0, 4,
            withAlpha(color, 0.6));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 6; ++i) {
            const double a = i * kPi / 3;
            const double ex = 16 + 12 * std::cos(a), ey = 16 + 12 * std::sin(a);
            cairo_move_to(cr, 16, 16);
            cairo_line_to(cr, ex, ey);
            // Two side twigs, 4 pixels long, leave the arm 7 pixels from the centre at 0.8 radians
            // to either side. All the arms are gathered in one path and stroked together after the
            // loop.
            for (int s = -1; s <= 1; s += 2) {
                const double bx = 16 + 7 * std::cos(a), by = 16 + 7 * std::sin(a);
                cairo_move_to(cr, bx, by);
                cairo_line_to(cr, bx + 4 * std::cos(a + s * 0.8), by + 4 * std::sin(a + s * 0.8));
            }
        }
        setColor(cr, hex(0xffffff));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    } else {
        Rng rng(900 + style);
        for (int i = 0; i < 5; ++i) {
            const double x = rng.range(7, 25), y = rng.range(7, 25), r = rng.range(2.5, 5);
            setRadial(cr, x, y, 0, r * 1.6,
                      {{0, hex(0xffffff)}, {0.5, withAlpha(color, 0.9)}, {1, withAlpha(color, 0)}});
            // The circle has the same radius as the gradient, so the ball has already faded to
            // nothing at its edge.
            cairo_arc(cr, x, y, r * 1.6, 0, 2 * kPi);
            cairo_fill(cr);
        }
    }
    pack.add(name, c);
}

void particleLeaf(PicturePack& pack, int k) {
    Canvas c(32, 32);
    const Rgba greens[] = {hex(0x3c9a44), hex(0x5cb85a), hex(0x2f7d3a), hex(0x7ac860)};
    // Turns the leaf further with each number, from 0.3 radians for k = 1 to 3.0 for k = 4. The
    // colour lookup below needs k from 1 to 4.
    const double angle = -0.6 + k * 0.9;
    // Puts the stem 8 pixels back from the centre, against the direction of the tip, so the middle
    // of the 16 pixel leaf falls on (16, 16). For k = 1 the stem is near (13.6, 23.6) and the tip
    // near (18.4, 8.4).
    drawLeaf(c, 16 - 8 * std::sin(angle), 16 + 8 * std::cos(angle), 16, angle, greens[k - 1]);
    pack.add("effect/leave-" + std::to_string(k) + ".png", c);
}

// ---- corner glyphs ----------------------------------------------------------------------------

// The obstacle kinds' corner glyphs: a white shape on a dark disc, one outline per kind, so that
// kinds of a like colour (snow and red snow, ice and rice) differ without colour.
void drawGlyph(PicturePack& pack, const std::string& kind) {
    constexpr int kSize = 28;
    constexpr double kC = kSize / 2.0;
    Canvas c(kSize, kSize);
    cairo_t* cr = c.cr();
    cairo_arc(cr, kC, kC, kC - 1, 0, 2 * kPi);
    setColor(cr, hex(0x14102e, 0.92));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0xffffff, 0.9));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_new_path(cr);
    // Set by shapes made of lines, which have to be stroked; the others are closed outlines and
    // are filled.
    bool stroked = false;
    if (kind == "rocks") {  // a triangle, a heap of stone
        cairo_move_to(cr, kC, 6);
        cairo_line_to(cr, kSize - 6, kSize - 8);
        cairo_line_to(cr, 6, kSize - 8);
        cairo_close_path(cr);
    } else if (kind == "ice") {  // a square block
        cairo_rectangle(cr, 8, 8, kSize - 16, kSize - 16);
    } else if (kind == "rice") {  // a diamond, a crystal on its point
        cairo_move_to(cr, kC, 5);
        cairo_line_to(cr, kSize - 6, kC);
        cairo_line_to(cr, kC, kSize - 5);
        cairo_line_to(cr, 6, kC);
        cairo_close_path(cr);
    } else if (kind == "snow") {  // a six-armed flake
        // Three lines straight through the centre, 60 degrees apart, make the six arms.
        for (int i = 0; i < 3; ++i) {
            const double a = kPi / 2 + i * kPi / 3;
            cairo_move_to(cr, kC + 8.5 * std::cos(a), kC + 8.5 * std::sin(a));
            cairo_line_to(cr, kC - 8.5 * std::cos(a), kC - 8.5 * std::sin(a));
        }
        stroked = true;
    } else if (kind == "red_snow") {  // a ring
        // Stroked 3 wide, the ring covers radii 5 to 8 and leaves an open middle.
        cairo_arc(cr, kC, kC, 6.5, 0, 2 * kPi);
        stroked = true;
    } else {  // ivy: a leaf
        // Any kind not named above also ends up here. The stem is at y = 23 and the tip 19 higher,
        // at y = 4.
        ivyLeafPath(cr, kC, kSize - 5, 19, 0);
    }
    setColor(cr, hex(0xffffff));
    if (stroked) {
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    pack.add("effect/glyph_" + kind + ".png", c);
}

}  // namespace

// Each kind string is used both to choose the glyph and to form its file name, so a new kind needs
// its own branch in drawGlyph or it will get the leaf.
void drawObstacles(PicturePack& pack) {
    for (const char* kind : {"rocks", "ice", "snow", "ivy", "rice", "red_snow"}) {
        drawGlyph(pack, kind);
    }
    drawRocks(pack);
    // The low alpha of the first two colours lets the card show through the block. Ice and rice
    // share the same painter and differ in colours and seed.
    drawCrystalStrip(pack, "effect/ice.png",
                     CrystalColors{hex(0xe4f4ff, 0.42), hex(0x8ec4f0, 0.36), hex(0xf4fbff),
                                   hex(0xffffff), hex(0xffffff, 0.6)},
                     11);
    drawCrystalStrip(pack, "effect/rice.png",
                     CrystalColors{hex(0xffd8e0, 0.42), hex(0xd83a5e, 0.38), hex(0xffe8ee),
                                   hex(0xffffff), hex(0xfff0f4, 0.6)},
                     12);
    drawSnowCover(pack, "effect/snow.png",
                  SnowColors{hex(0xffffff), hex(0xe2eaff), hex(0x7f98d8), hex(0xffffff)}, 21);
    drawSnowCover(pack, "effect/red_snow.png",
                  SnowColors{hex(0xfff0f2), hex(0xf6b4c0), hex(0xc0304e), hex(0xffffff)}, 22);
    drawIvy(pack);
    for (int k = 1; k <= 2; ++k) {
        particleStone(pack, k);
    }
    for (int k = 1; k <= 4; ++k) {
        particleShard(pack, "effect/ice-particle" + std::to_string(k) + ".png", k, hex(0xbfe4ff),
                      hex(0x5a9ee0));
        particleShard(pack, "effect/rice-particle" + std::to_string(k) + ".png", k, hex(0xffb8c8),
                      hex(0xc0203e));
        particleLeaf(pack, k);
    }
    // File numbers start at 1 but styles at 0, hence k - 1. White snow gets the ball, the flake
    // and the clump, while red snow below gets only the first two.
    for (int k = 1; k <= 3; ++k) {
        particleFlake(pack, "effect/snow-" + std::to_string(k) + ".png", k - 1, hex(0xd8e6ff));
    }
    for (int k = 1; k <= 2; ++k) {
        particleFlake(pack, "effect/red_snow_particle" + std::to_string(k) + ".png", k - 1,
                      hex(0xff8aa0));
    }
}

}  // namespace assetgen::pic
