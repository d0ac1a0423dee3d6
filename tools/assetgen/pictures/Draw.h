#pragma once

// Drawing helpers shared by every picture of the pack: a canvas, colours and gradients, soft
// shadows and glows, outlined text, a deterministic noise source and the common shapes (suits,
// stars, moon, coin, bat).

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace assetgen::pic {

constexpr double kPi = 3.14159265358979323846;

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an alpha fraction.
Rgba hex(std::uint32_t rgb, double a = 1.0);
Rgba mix(const Rgba& x, const Rgba& y, double t);
Rgba withAlpha(const Rgba& c, double a);
Rgba lighten(const Rgba& c, double t);  // towards white
Rgba darken(const Rgba& c, double t);   // towards black

// The palette of the whole pack.
namespace palette {
inline const Rgba kNightTop = hex(0x070b24);
inline const Rgba kNight = hex(0x131a4a);
inline const Rgba kDusk = hex(0x3a1f66);
inline const Rgba kHorizon = hex(0x6b3a8c);
inline const Rgba kGold = hex(0xf5c04a);
inline const Rgba kPanel = hex(0x2a2466);
inline const Rgba kPanelDark = hex(0x171340);
}  // namespace palette

using Stops = std::initializer_list<std::pair<double, Rgba>>;

// A deterministic generator for the scatter of stars, stones and leaves (never the game's).
class Rng {
public:
    explicit Rng(std::uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t nextU64();
    double next();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }
    int below(int n) { return static_cast<int>(next() * n); }

private:
    std::uint64_t state_;
};

// Smooth value noise in [0, 1]; periodX > 0 makes it repeat every periodX cells in x.
double valueNoise(double x, double y, std::uint32_t seed, int periodX = 0);
// Fractal sum of `octaves` noise layers, in [0, 1].
double fbm(double x, double y, std::uint32_t seed, int octaves, int periodX = 0);

// An ARGB32 picture with its drawing context.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

void setColor(cairo_t* cr, const Rgba& c);
void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Stops stops);
void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, Stops stops);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Blurs a whole ARGB32 surface in place (three box passes, close to a Gaussian).
void blur(cairo_surface_t* surface, int radius);

// Paints the shape drawn by `path` (a path-building function) as a blurred, offset shadow or
// glow of colour `c` onto the canvas.
void softShadow(Canvas& canvas, const std::function<void(cairo_t*)>& path, double dx, double dy,
                int radius, const Rgba& c);

// Adds a fine, even grain to the opaque parts of the canvas (strength about 0.02 to 0.05).
void grain(Canvas& canvas, double strength, std::uint32_t seed);

// Text through cairo's own font selection, hinting off so the outlines are the same on every
// run. `family` is a fontconfig family name of an installed Debian font.
struct Font {
    const char* family = "DejaVu Sans";
    bool bold = true;
    double size = 24;
};
inline Font sansBold(double size) {
    return Font{"DejaVu Sans", true, size};
}
inline Font serifBold(double size) {
    return Font{"DejaVu Serif", true, size};
}
inline Font condensedBold(double size) {
    return Font{"DejaVu Sans Condensed", true, size};
}

void applyFont(cairo_t* cr, const Font& font);
// Whether cairo finds the very families the lettering is drawn in (and not a stand-in); prints
// what is missing.
bool letteringFontsAvailable();
// Width and the visible top/bottom of `text` (ink extents, relative to the baseline).
struct TextBox {
    double width = 0, inkLeft = 0, inkTop = 0, inkHeight = 0, advance = 0;
};
TextBox measure(cairo_t* cr, const Font& font, const std::string& text);
// Adds the outline of `text` to the path, centred on (cx, cy) by its ink box.
void centredTextPath(cairo_t* cr, const Font& font, const std::string& text, double cx, double cy);

// A headline: gradient fill from top to bottom, a dark outline, an optional glow and shadow.
struct Headline {
    Font font = sansBold(48);
    std::vector<std::pair<double, Rgba>> fill = {{0, hex(0xfff4c2)}, {1, hex(0xf0a020)}};
    Rgba outline = hex(0x3a1450);
    double outlineWidth = 6;
    Rgba glow = hex(0xffc850, 0.0);
    int glowRadius = 10;
    double shadowDy = 4;
};
void drawHeadline(Canvas& canvas, const Headline& style, const std::string& text, double cx,
                  double cy);

// Shapes, each added to the current path.
// Suit 0 spade, 1 heart, 2 club, 3 diamond, centred on (cx, cy), about `size` tall.
void suitPath(cairo_t* cr, int suit, double cx, double cy, double size);
void starPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points,
              double rotation = -kPi / 2);
// A crescent: a disc of radius r with a disc of radius r offset by (ox, oy) cut away.
void crescentPath(cairo_t* cr, double cx, double cy, double r, double ox, double oy);

// Filled pieces drawn straight onto the canvas.
void drawCoin(Canvas& canvas, double cx, double cy, double r, bool glow);
void drawMoon(Canvas& canvas, double cx, double cy, double r, double glowScale);
// A gold-rimmed star; `won` false gives the dim, empty star.
void drawStar(Canvas& canvas, double cx, double cy, double r, bool won);
// A bat silhouette centred on (cx, cy), span `w`, wing phase in [0, 1) (0 wings up).
void batPath(cairo_t* cr, double cx, double cy, double w, double phase);
// Scatter of small twinkling stars over the rectangle; `keepOff` pixels clear of the left and
// right edges.
void starField(Canvas& canvas, double x, double y, double w, double h, int count,
               std::uint64_t seed, double keepOff = 0);
// A sparkle: a four-point star with a glow.
void drawSparkle(Canvas& canvas, double cx, double cy, double r, const Rgba& c);

}  // namespace assetgen::pic
