// The large pictures: the play background, the welcome and launch scenes, the three map slices
// (which join seamlessly in any order) and the drifting clouds.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/pictures/Draw.h"
#include "tools/assetgen/pictures/Pictures.h"

namespace assetgen::pic {

namespace {

constexpr int kSliceW = 1136;
constexpr int kSliceH = 640;
// Every sky uses this seed for its base nebula, which is why the map slices agree at their sides
// whatever their own seeds are.
constexpr std::uint32_t kSharedSeed = 0x5eed;

// 0 at both side edges, 1 in the middle, flat at the edges: own features of a map slice fade
// out toward its sides, where every slice shows the same shared picture.
double sideWindow(double x, double w) {
    // For a width of 1136, x = 284 gives t = 0.25 and a weight of 0.5. Squaring the sine makes the
    // slope zero at both ends, so an own feature fades in without a visible kink.
    const double t = std::clamp(x / w, 0.0, 1.0);
    const double s = std::sin(kPi * t);
    return s * s;
}

// Vertical sky gradient with a nebula of violet clouds; `ownSeed` 0 draws only the shared
// (seamless) nebula, else it blends toward its own nebula away from the edges.
void sky(Canvas& c, std::uint32_t ownSeed, bool seamless, double horizon) {
    cairo_t* cr = c.cr();
    const int w = c.width(), h = c.height();
    setLinear(cr, 0, 0, 0, h,
              {{0, palette::kNightTop},
               {horizon * 0.55, palette::kNight},
               {horizon, palette::kDusk},
               {1, palette::kHorizon}});
    cairo_paint(cr);
    // The nebula, pixel by pixel.
    cairo_surface_t* s = c.surface();
    // The gradient must have reached the image memory before the loop reads it back; the matching
    // mark_dirty after the loop tells cairo that the pixels were changed behind its back.
    cairo_surface_flush(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    // Seamless skies use cells of 1136 / 8 = 142 pixels and a period of 8 cells, so the noise
    // repeats after exactly one slice width. Changing one of the two without the other would open
    // a seam.
    const double cell = seamless ? kSliceW / 8.0 : 150.0;
    const int period = seamless ? 8 : 0;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        const double fy = y / cell;
        // The nebula's strength is 0.35 in the top row, rises to 1 at 45% of the height and is
        // back at 0.35 from 90% downward.
        const double band = 0.35 + 0.65 * std::sin(kPi * std::clamp(y / (h * 0.9), 0.0, 1.0));
        for (int x = 0; x < w; ++x) {
            const double fx = x / cell;
            double n = fbm(fx, fy, kSharedSeed, 4, period);
            if (ownSeed != 0) {
                // The own noise has no period and would not match at the sides; its weight of 0
                // there leaves only the shared noise.
                const double win = seamless ? sideWindow(x, w) : 1.0;
                n = n * (1 - win) + fbm(fx, fy, ownSeed, 4, 0) * win;
            }
            // Noise up to 0.48 leaves the gradient untouched, which keeps dark gaps between the
            // clouds. A value of 0.73 gives 0.6 before the band is applied.
            const double v = std::clamp((n - 0.48) * 2.4, 0.0, 1.0) * band;
            // The coordinates are doubled, so the period is doubled as well; this second noise
            // then also closes over one slice width. It shifts the tint from blue toward magenta
            // as it grows.
            const double q = fbm(fx * 2 + 7, fy * 2, kSharedSeed + 3, 2, period * 2);
            const std::uint32_t p = row[x];
            double r = ((p >> 16) & 0xff), g = ((p >> 8) & 0xff), b = (p & 0xff);
            // Blend toward magenta-violet and a touch of blue.
            r += v * (110 * q + 20);
            g += v * (30 + 20 * (1 - q));
            b += v * (90 + 40 * (1 - q));
            // Clamped before packing, since a sum above 255 would spill into the neighbouring
            // channel.
            auto cl = [](double d) {
                return static_cast<std::uint32_t>(std::clamp(d, 0.0, 255.0));
            };
            row[x] = 0xff000000u | (cl(r) << 16) | (cl(g) << 8) | cl(b);
        }
    }
    cairo_surface_mark_dirty(s);
}

// A hill line: a shared periodic curve plus, for map slices, an own curve away from the edges.
struct HillLayer {
    double base;       // y of the mean line
    double amplitude;  // of the shared curve
    double own;        // amplitude of the own curve
    Rgba top, bottom;
    int k1, k2;  // whole periods over the slice width (seamless)
};

// The one source of a hill's height: whatever stands on a hill must ask with the same layer,
// width, seed and `seamless` flag as the hills() call, or it floats or sinks. The sine weights add
// up to 1, so the shared curve stays within `amplitude` of `base`. Since k1 and k2 are whole, x =
// 0 and x = w give the same height. Seed 0 leaves the own curve out.
double hillY(const HillLayer& L, double x, double w, std::uint32_t seed, bool seamless) {
    const double t = x / w;
    double y = L.base + L.amplitude * (0.6 * std::sin(2 * kPi * L.k1 * t + 0.7 * L.k1) +
                                       0.4 * std::sin(2 * kPi * L.k2 * t + 1.3 * L.k2));
    if (seed != 0) {
        const double win = seamless ? sideWindow(x, w) : 1.0;
        // Noise of 0.5 leaves the line where it is; 0.75 moves it down by half of `own`, as y
        // grows downward.
        y += win * L.own * (fbm(x / 180.0, L.base / 50.0, seed, 3, 0) - 0.5) * 2;
    }
    return y;
}

void hills(Canvas& c, const HillLayer& L, std::uint32_t seed, bool seamless) {
    cairo_t* cr = c.cr();
    const int w = c.width(), h = c.height();
    cairo_save(cr);
    cairo_move_to(cr, 0, h);
    // Steps of 4 divide both widths in use, 1136 and 1024, so the last point lands exactly on the
    // right edge.
    for (int x = 0; x <= w; x += 4) {
        cairo_line_to(cr, x, hillY(L, x, w, seed, seamless));
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    // The gradient begins `amplitude` plus `own` above the mean line: for the far map layer at 250
    // - 18 - 30 = 202.
    setLinear(cr, 0, L.base - L.amplitude - L.own, 0, h, {{0, L.top}, {1, L.bottom}});
    cairo_fill(cr);
    // A faint moonlit rim along the crest.
    cairo_move_to(cr, 0, hillY(L, 0, w, seed, seamless));
    // Traced again because the fill consumed the path, and left open because stroking the closed
    // shape would also outline the sides and the bottom.
    for (int x = 4; x <= w; x += 4) {
        cairo_line_to(cr, x, hillY(L, x, w, seed, seamless));
    }
    setColor(cr, withAlpha(lighten(L.top, 0.35), 0.5));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Adds one tree's outline to the current path and leaves colour and fill to the caller, so a whole
// row of trees goes into a single fill. Nothing else may draw on the context before that fill.
void pine(cairo_t* cr, double x, double ground, double h) {
    cairo_move_to(cr, x, ground - h);
    for (int i = 0; i < 4; ++i) {
        // For a tree 50 high the first tier ends 39 above the ground and 6 wide to each side, the
        // fourth 6 above the ground and 16.5 wide.
        const double y = ground - h + h * (i + 1) * 0.22;
        const double half = h * (0.12 + 0.07 * i);
        cairo_line_to(cr, x + half, y);
        cairo_line_to(cr, x + half * 0.45, y);
    }
    cairo_line_to(cr, x + h * 0.05, ground);
    cairo_line_to(cr, x - h * 0.05, ground);
    // The left side runs through the tiers from bottom to top, which keeps the outline one loop
    // that does not cross itself.
    for (int i = 3; i >= 0; --i) {
        const double y = ground - h + h * (i + 1) * 0.22;
        const double half = h * (0.12 + 0.07 * i);
        cairo_line_to(cr, x - half * 0.45, y);
        cairo_line_to(cr, x - half, y);
    }
    cairo_close_path(cr);
}

// Takes the pane's top left corner and fills at once, the glow before the pane. Any path still
// open on the context would be filled along with the glow, so callers finish their silhouette
// first.
void litWindow(Canvas& c, double x, double y, double w, double h) {
    cairo_t* cr = c.cr();
    setRadial(cr, x + w / 2, y + h / 2, 0, w * 2.5,
              {{0, hex(0xffc860, 0.5)}, {1, hex(0xffa030, 0)}});
    cairo_arc(cr, x + w / 2, y + h / 2, w * 2.5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_rectangle(cr, x, y, w, h);
    setColor(cr, hex(0xffd880));
    cairo_fill(cr);
}

// A castle of towers with pointed roofs, standing on `ground`.
void castle(Canvas& c, double cx, double ground, double scale, const Rgba& color) {
    cairo_t* cr = c.cr();
    struct Tower {
        double dx, w, h, roof;
    };
    // Offsets from the castle's centre in unscaled units; heights are negated below because y
    // grows downward from the ground line.
    const Tower towers[] = {{-70, 30, 110, 40},
                            {-32, 40, 150, 55},
                            {12, 34, 190, 70},
                            {52, 30, 120, 44},
                            {84, 26, 90, 34}};
    cairo_save(cr);
    cairo_translate(cr, cx, ground);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, -80, -70, 180, 70);
    for (const Tower& t : towers) {
        cairo_rectangle(cr, t.dx - t.w / 2, -t.h, t.w, t.h);
        cairo_move_to(cr, t.dx - t.w / 2 - 4, -t.h);
        cairo_line_to(cr, t.dx, -t.h - t.roof);
        cairo_line_to(cr, t.dx + t.w / 2 + 4, -t.h);
        cairo_close_path(cr);
    }
    // Battlements.
    for (int i = 0; i < 9; ++i) {
        cairo_rectangle(cr, -80 + i * 20, -78, 10, 8);
    }
    setColor(cr, color);
    // The path is kept because the clip on the next step needs the same silhouette.
    cairo_fill_preserve(cr);
    // Moonlight catches the upper edges.
    cairo_clip(cr);
    setLinear(cr, 0, -230, 0, 0,
              {{0, withAlpha(lighten(color, 0.35), 0.6)}, {1, withAlpha(color, 0)}});
    cairo_paint(cr);
    cairo_restore(cr);
    // Seeded from the position, so a castle at the same place lights the same windows in every
    // run.
    Rng rng(static_cast<std::uint64_t>(cx));
    for (const Tower& t : towers) {
        for (int i = 0; i < 2; ++i) {
            if (rng.next() < 0.7) {
                // The scaling ended with the restore, so it is applied by hand here: at 0.6 a pane
                // is 3.6 wide. Drawing after the restore also frees the glow from the silhouette's
                // clip.
                litWindow(c, cx + (t.dx - 3) * scale, ground + (-t.h + 22 + i * 34) * scale,
                          6 * scale, 10 * scale);
            }
        }
    }
}

// `x` is the left wall, not the centre as for castle(). With h = 60 a spire rises 96 above the
// walls, a plain roof 33.
void house(Canvas& c, double x, double ground, double w, double h, const Rgba& color, bool spire) {
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, x, ground - h, w, h);
    cairo_move_to(cr, x - 5, ground - h);
    cairo_line_to(cr, x + w / 2, ground - h - (spire ? h * 1.6 : h * 0.55));
    cairo_line_to(cr, x + w + 5, ground - h);
    cairo_close_path(cr);
    setColor(cr, color);
    cairo_fill(cr);
    litWindow(c, x + w * 0.3, ground - h * 0.65, w * 0.16, h * 0.22);
    if (!spire) {
        litWindow(c, x + w * 0.62, ground - h * 0.65, w * 0.16, h * 0.22);
    }
}

// Small glowing dots drifting over the ground, kept clear of the side edges.
void fireflies(Canvas& c, double top, double bottom, int count, std::uint64_t seed,
               double keepOff) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        // The largest glow reaches 4.5 * 3 = 13.5 pixels, so the 16 passed for map slices keeps it
        // off the sides where slices meet.
        const double x = rng.range(keepOff, c.width() - keepOff);
        const double y = rng.range(top, bottom);
        const double r = rng.range(2, 4.5);
        setRadial(c.cr(), x, y, 0, r * 3,
                  {{0, hex(0xfff2a0, 0.95)}, {0.3, hex(0xffd860, 0.5)}, {1, hex(0xffc040, 0)}});
        cairo_arc(c.cr(), x, y, r * 3, 0, 2 * kPi);
        cairo_fill(c.cr());
    }
}

void vignette(Canvas& c, double strength) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // Stretches the circle to the picture's proportions. The gradient keeps the transform in force
    // when it was set, so the paint after the restore still covers the whole canvas. The corners
    // lie 0.71 h from the centre in these units and get about 79% of `strength`.
    cairo_scale(cr, w / h, 1);
    setRadial(cr, 0, 0, h * 0.35, h * 0.8, {{0, hex(0x000000, 0)}, {1, hex(0x05030f, strength)}});
    cairo_restore(cr);
    cairo_paint(cr);
}

void smallBats(Canvas& c, std::uint64_t seed, int count, double x0, double x1, double y0,
               double y1) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        // Declarators are evaluated one after another, so the three draws have a fixed order; as
        // arguments of one call they would not.
        const double x = rng.range(x0, x1), y = rng.range(y0, y1), w = rng.range(26, 44);
        batPath(c.cr(), x, y, w, rng.next());
        setColor(c.cr(), hex(0x0a0618, 0.9));
        cairo_fill(c.cr());
    }
}

// The night scene shared by the welcome and launch pictures.
void welcomeScene(Canvas& c) {
    // Painted back to front, each layer covering the feet of what stands behind it. The seeds are
    // fixed, so both callers get the same scene.
    sky(c, 91, false, 0.72);
    starField(c, 0, 0, c.width(), c.height() * 0.7, 190, 501);
    drawMoon(c, c.width() / 2.0, 240, 130, 2.4);
    smallBats(c, 77, 7, 120, 1016, 60, 300);
    const HillLayer far{470, 20, 0, hex(0x3a2a72), hex(0x2a1f5a), 2, 5};
    const HillLayer mid{520, 26, 0, hex(0x241a52), hex(0x1a1240), 3, 7};
    const HillLayer near{585, 18, 0, hex(0x120c2c), hex(0x0a0620), 2, 4};
    hills(c, far, 0, false);
    // Set 6 pixels into the hill so that no gap shows where the ground slopes; the middle hills
    // come afterwards.
    castle(c, 880, hillY(far, 880, c.width(), 0, false) + 6, 1.0, hex(0x281d5c));
    hills(c, mid, 0, false);
    for (int i = 0; i < 14; ++i) {
        const double x = 40 + i * 23 + (i % 3) * 7;
        // Heights run from 46 to 75 in a scattered but repeatable order: 46, 53, 60, 67, 74, 51
        // and so on.
        pine(c.cr(), x, hillY(mid, x, c.width(), 0, false) + 8, 46 + (i * 37) % 30);
    }
    setColor(c.cr(), hex(0x160f36));
    cairo_fill(c.cr());
    hills(c, near, 0, false);
    fireflies(c, 540, 630, 16, 88, 20);
    vignette(c, 0.55);
}

}  // namespace

void drawGameBackground(PicturePack& pack) {
    Canvas c(1024, 768);
    cairo_t* cr = c.cr();
    sky(c, 31, false, 0.8);
    starField(c, 0, 0, 1024, 560, 170, 301);
    drawMoon(c, 880, 120, 54, 3.2);
    smallBats(c, 55, 4, 620, 980, 200, 300);
    const HillLayer far{640, 16, 0, hex(0x34266a), hex(0x281d58), 3, 7};
    const HillLayer near{700, 14, 0, hex(0x1a1240), hex(0x0e0a26), 2, 5};
    hills(c, far, 0, false);
    castle(c, 140, hillY(far, 140, 1024, 0, false) + 6, 0.6, hex(0x2a1f60));
    hills(c, near, 0, false);
    // A soft pool of light where the cards lie.
    setRadial(cr, 512, 400, 40, 460, {{0, hex(0x8a70ff, 0.12)}, {1, hex(0x8a70ff, 0)}});
    cairo_paint(cr);
    vignette(c, 0.6);
    // Comes last so that the grain lies evenly over every layer, the vignette included.
    grain(c, 0.02, 7);
    pack.add("game/bk.png", c);
}

void drawWelcomeBackgrounds(PicturePack& pack) {
    {
        Canvas c(kSliceW, kSliceH);
        welcomeScene(c);
        grain(c, 0.02, 8);
        pack.add("welcome/bk.png", c);
    }
    {
        Canvas c(kSliceW, kSliceH);
        welcomeScene(c);
        Headline title;
        title.font = serifBold(112);
        title.fill = {{0, hex(0xfffbe0)}, {0.5, hex(0xffd04a)}, {1, hex(0xd07a18)}};
        title.outline = hex(0x2a0c44);
        title.outlineWidth = 8;
        title.glow = hex(0xffb040, 0.7);
        title.glowRadius = 24;
        title.shadowDy = 6;
        drawHeadline(c, title, "MOONFOLD", kSliceW / 2.0, 236);
        // Copies the finished title style, so outline colour and shadow carry over and only what
        // differs is set; `loading` builds on `sub` in the same way.
        Headline sub = title;
        sub.font = sansBold(40);
        sub.fill = {{0, hex(0xffffff)}, {1, hex(0xc8c0ff)}};
        sub.outlineWidth = 5;
        sub.glow = hex(0x9080ff, 0.6);
        sub.glowRadius = 12;
        drawHeadline(c, sub, "S O L I T A I R E", kSliceW / 2.0, 320);
        Headline loading = sub;
        loading.font = sansBold(26);
        loading.glow = hex(0x9080ff, 0.0);
        drawHeadline(c, loading, "Loading...", kSliceW / 2.0, 560);
        grain(c, 0.02, 9);
        pack.add("launch.png", c);
    }
}

void drawMapBackground(PicturePack& pack, int which) {
    Canvas c(kSliceW, kSliceH);
    cairo_t* cr = c.cr();
    // The slices 1 to 3 get 1077, 1154 and 1231. The layers add 1 to 4 to this, and none of these
    // sums is 0, which would switch the own curves off.
    const std::uint32_t seed = 1000u + static_cast<std::uint32_t>(which) * 77u;
    sky(c, seed, true, 0.5);
    // Stars stay 12 pixels clear of the sides, where the slices meet.
    starField(c, 0, 0, kSliceW, 330, 120, seed, 12);
    // The four layers do not depend on `which`: their shared curves must be equal in all slices
    // for the hill lines to meet at the sides.
    const HillLayer far{250, 18, 30, hex(0x3a2c78), hex(0x2c2064), 3, 5};
    const HillLayer mid{360, 22, 40, hex(0x2c2062), hex(0x22184e), 2, 6};
    const HillLayer near{480, 20, 45, hex(0x1e1648), hex(0x160f38), 3, 4};
    const HillLayer front{585, 12, 25, hex(0x140e34), hex(0x0c0824), 4, 7};
    if (which == 1) {
        drawMoon(c, 300, 110, 62, 3.0);
    }
    hills(c, far, seed + 1, true);
    if (which == 1) {
        castle(c, 760, hillY(far, 760, kSliceW, seed + 1, true) + 8, 0.8, hex(0x30246c));
    }
    hills(c, mid, seed + 2, true);
    if (which == 2) {
        // A lake with the moon's reflection.
        cairo_save(cr);
        // The circle of radius 260 is squashed to 57.2 above and below y = 420. The restore comes
        // before the gradient is set, so its 362 to 478 are picture coordinates that just span the
        // lake.
        cairo_translate(cr, 560, 420);
        cairo_scale(cr, 1, 0.22);
        cairo_arc(cr, 0, 0, 260, 0, 2 * kPi);
        cairo_restore(cr);
        setLinear(cr, 0, 362, 0, 478, {{0, hex(0x4a4a9a)}, {1, hex(0x24205a)}});
        cairo_fill(cr);
        // Six streaks, 12 apart, narrowing from 60 to 25 pixels and shifting from side to side
        // like light on ripples.
        for (int i = 0; i < 6; ++i) {
            cairo_rectangle(cr, 520 + (i % 2) * 14 - i * 3, 380 + i * 12, 60 - i * 7, 2);
        }
        setColor(cr, hex(0xfff0c0, 0.5));
        cairo_fill(cr);
        drawMoon(c, 820, 90, 38, 3.0);
    }
    hills(c, near, seed + 3, true);
    // Own silhouettes on the near hills, away from the edges.
    Rng rng(seed);
    if (which == 2) {
        for (int i = 0; i < 18; ++i) {
            const double x = 150 + i * 46 + rng.range(-8, 8);
            pine(cr, x, hillY(near, x, kSliceW, seed + 3, true) + 10, rng.range(40, 70));
        }
        setColor(cr, hex(0x120c30));
        cairo_fill(cr);
    } else if (which == 3) {
        const double xs[] = {260, 330, 395, 700, 760, 830};
        for (double x : xs) {
            // One draw a statement, so that every compiler draws in the same order.
            const double h = rng.range(28, 38);
            const double w = rng.range(34, 46);
            // The ground is taken at x + 20, near the middle of a house 34 to 46 wide, and 12
            // pixels of sinking hide the slope under its corners.
            house(c, x, hillY(near, x + 20, kSliceW, seed + 3, true) + 12, w, h, hex(0x150e34),
                  false);
        }
        house(c, 540, hillY(near, 560, kSliceW, seed + 3, true) + 12, 44, 60, hex(0x150e34), true);
    } else {
        for (int i = 0; i < 8; ++i) {
            const double x = 180 + i * 26;
            pine(cr, x, hillY(near, x, kSliceW, seed + 3, true) + 10, rng.range(34, 56));
        }
        setColor(cr, hex(0x120c30));
        cairo_fill(cr);
    }
    hills(c, front, seed + 4, true);
    fireflies(c, 300, 620, 22, seed + 9, 16);
    grain(c, 0.015, seed);
    pack.add("map/bk" + std::to_string(which) + ".png", c);
}

void drawClouds(PicturePack& pack) {
    constexpr int kW = 1136, kH = 220;
    Canvas c(kW, kH);
    cairo_surface_t* s = c.surface();
    cairo_surface_flush(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < kH; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        // Denser toward the bottom, fading out at both ends and to nothing at the top and
        // bottom rows: the map lifts the clouds by up to 200 units, so no edge may show.
        const double vy = std::clamp((y - 30.0) / (kH - 30.0), 0.0, 1.0);
        // Rows 0 and 219 get 0, and full strength is reached 40 rows in from either edge.
        const double rim = std::clamp(std::min(y, kH - 1 - y) / 40.0, 0.0, 1.0);
        for (int x = 0; x < kW; ++x) {
            const double ends = std::clamp(std::min(x, kW - x) / 160.0, 0.0, 1.0);
            const double n = fbm(x / 120.0, y / 70.0, 4040, 5, 0);
            // The threshold falls with height in the picture: noise must exceed 0.62 at the top
            // but only 0.32 at the bottom.
            double a = std::clamp((n - 0.62 + 0.3 * vy) * 3.0, 0.0, 1.0) * ends * rim;
            // Smooths the ramp at both ends and caps the opacity at 0.55, so the map shows through
            // the thickest cloud.
            a = a * a * (3 - 2 * a) * 0.55;
            const double lightTop = 1 - 0.35 * vy;
            // Cairo stores colours multiplied by alpha. Red and green reach at most 240 and 236
            // times `a`, so no channel exceeds the alpha value, as the format requires.
            const double r = (200 + 40 * lightTop) * a, g = (196 + 40 * lightTop) * a, b = 255 * a;
            row[x] = (static_cast<std::uint32_t>(a * 255) << 24) |
                     (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
                     static_cast<std::uint32_t>(b);
        }
    }
    cairo_surface_mark_dirty(s);
    pack.add("map/cloud.png", c);
}

}  // namespace assetgen::pic
