// The program's icon for the desktop menu and the window: a rounded tile of night sky with the
// moon, a few stars and two bats. Each size is drawn at its own resolution, so small sizes stay
// crisp instead of being scaled down from the largest.

#include <cstdio>

#include "tools/assetgen/pictures/Draw.h"
#include "tools/assetgen/pictures/Pictures.h"

namespace assetgen::pic {

namespace {

// Draws the icon in a 256-unit square scaled to `size` pixels.
Canvas appIcon(int size) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    const double k = size / 256.0;
    cairo_scale(cr, k, k);

    // The tile: a margin of 8 units keeps the shape inside the icon themes' safe area.
    auto tile = [](cairo_t* t) { roundedRect(t, 8, 8, 240, 240, 44); };
    tile(cr);
    setLinear(cr, 0, 8, 0, 248,
              {{0, palette::kNightTop}, {0.55, palette::kNight}, {1, palette::kDusk}});
    cairo_fill(cr);

    cairo_save(cr);
    tile(cr);
    cairo_clip(cr);
    // Stars, fewer at small sizes where they would only be noise.
    Rng rng(4817);
    const int stars = size >= 128 ? 22 : 9;
    for (int i = 0; i < stars; ++i) {
        const double x = rng.range(20, 236);
        const double y = rng.range(20, 150);
        const double r = rng.range(1.2, 2.6) / (size >= 128 ? 1.0 : 0.6);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        setColor(cr, hex(0xfff6d8, 0.85));
        cairo_fill(cr);
    }
    // Hills along the bottom, the same violet layers as the welcome screen.
    cairo_move_to(cr, 0, 200);
    cairo_curve_to(cr, 70, 170, 150, 215, 256, 185);
    cairo_line_to(cr, 256, 256);
    cairo_line_to(cr, 0, 256);
    cairo_close_path(cr);
    setColor(cr, hex(0x241a52));
    cairo_fill(cr);
    cairo_move_to(cr, 0, 228);
    cairo_curve_to(cr, 90, 205, 170, 240, 256, 222);
    cairo_line_to(cr, 256, 256);
    cairo_line_to(cr, 0, 256);
    cairo_close_path(cr);
    setColor(cr, hex(0x120c2c));
    cairo_fill(cr);
    cairo_restore(cr);

    // The moon, its glow kept inside the tile.
    cairo_save(cr);
    tile(cr);
    cairo_clip(cr);
    drawMoon(c, 150, 100, 62, 1.6);
    cairo_restore(cr);

    // Two bats crossing the moon.
    batPath(cr, 92, 150, 92, 0.1);
    setColor(cr, hex(0x0a0618, 0.95));
    cairo_fill(cr);
    batPath(cr, 190, 62, 46, 0.55);
    setColor(cr, hex(0x0a0618, 0.9));
    cairo_fill(cr);

    // A thin gold rim holds the tile together on light and dark panels alike.
    tile(cr);
    setColor(cr, withAlpha(palette::kGold, 0.8));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    return c;
}

}  // namespace

void drawAppIcons(PicturePack& pack) {
    for (int size : {48, 128, 256}) {
        char name[48];
        std::snprintf(name, sizeof name, "icons/moonfold-%d.png", size);
        pack.add(name, appIcon(size));
    }
}

}  // namespace assetgen::pic
