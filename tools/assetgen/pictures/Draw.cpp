/*
 * Gives the picture code its shared tools on top of cairo: colours, repeatable random numbers and
 * noise, an owning canvas, blurred shadows, lettering and a set of night-sky and card shapes.
 * Functions ending in Path only add to the context's current path, and the caller then fills,
 * strokes or clips it; the draw functions paint finished shapes, usually shadow first, then body,
 * then a highlight clipped to the shape. softShadow joins the two kinds by running a path callback
 * on a temporary canvas, blurring it and painting it back. Code that touches pixels directly works
 * on premultiplied 32-bit words and must flush the surface before and mark it dirty after.
 * Randomness comes from explicit seeds, so the same calls give the same picture.
 */
#include "tools/assetgen/pictures/Draw.h"

#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace assetgen::pic {

// Takes 0xRRGGBB and scales each byte to 0..1, so 0xf4b830 becomes about 0.957, 0.722, 0.188. The
// alpha is kept apart and is not multiplied in.
Rgba hex(std::uint32_t rgb, double a) {
    return Rgba{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}

// Linear in all four channels: t = 0 gives x and t = 1 gives y. t is not clamped, so values
// outside 0..1 overshoot.
Rgba mix(const Rgba& x, const Rgba& y, double t) {
    return Rgba{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
}

// Replaces the alpha rather than scaling it. To fade a colour that is already translucent,
// multiply by its own alpha first, as drawSparkle does.
Rgba withAlpha(const Rgba& c, double a) {
    return Rgba{c.r, c.g, c.b, a};
}
Rgba lighten(const Rgba& c, double t) {
    // The white end of the mix carries the colour's own alpha, so only the brightness changes and
    // not the opacity.
    return mix(c, Rgba{1, 1, 1, c.a}, t);
}
Rgba darken(const Rgba& c, double t) {
    return mix(c, Rgba{0, 0, 0, c.a}, t);
}

// The SplitMix64 generator: the state moves on by a fixed odd step and the output is a scrambled
// copy of it. The unsigned overflow is intended. Changing a constant would change all pictures
// that draw from it.
std::uint64_t Rng::nextU64() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::next() {
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd. The
    // result is at least 0 and always below 1.
    return static_cast<double>(nextU64() >> 11) * (1.0 / 9007199254740992.0);
}

namespace {

double hashCell(int x, int y, std::uint32_t seed) {
    // The casts to unsigned give negative cells a well-defined wrapped value, so the noise also
    // works left of and above the origin.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Uses the low 24 bits, so the result runs from 0 to 1 with both ends possible.
    return (h & 0xffffff) / static_cast<double>(0xffffff);
}

double smooth(double t) {
    // An S-curve that is flat at 0 and 1, so neighbouring noise cells meet without a visible
    // crease. For example 0.25 becomes 0.0625 * 2.5 = 0.156.
    return t * t * (3 - 2 * t);
}

int wrap(int v, int period) {
    // A period of zero or less turns repetition off.
    if (period <= 0) {
        return v;
    }
    int m = v % period;
    // The remainder keeps the sign of v in C++, so -1 with period 8 gives -1 and is moved up to 7.
    return m < 0 ? m + period : m;
}

}  // namespace

// Blends the hashed values of the four surrounding grid corners, first along x and then along y,
// so the result stays within 0..1. With a positive periodX the pattern repeats along x; it does
// not repeat along y.
double valueNoise(double x, double y, std::uint32_t seed, int periodX) {
    // floor and not a plain cast, which rounds towards zero: -0.3 must fall in cell -1 with
    // fraction 0.7.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = smooth(x - x0);
    const double fy = smooth(y - y0);
    const int xa = wrap(x0, periodX);
    // Wrapping the right-hand corner as well closes the seam: with period 8, x = 7.5 blends column
    // 7 with column 0.
    const int xb = wrap(x0 + 1, periodX);
    const double a = hashCell(xa, y0, seed);
    const double b = hashCell(xb, y0, seed);
    const double c = hashCell(xa, y0 + 1, seed);
    const double d = hashCell(xb, y0 + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Sums octaves of value noise, each with twice the frequency and half the weight of the one
// before. octaves must be at least 1, since with none the final division is 0 / 0.
double fbm(double x, double y, std::uint32_t seed, int octaves, int periodX) {
    double sum = 0, amp = 0.5, norm = 0;
    int period = periodX;
    for (int i = 0; i < octaves; ++i) {
        // A different seed for each octave keeps the layers from showing the same pattern at
        // different scales.
        sum += amp * valueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u, period);
        norm += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
        // The period doubles along with x, so each octave still repeats over the same original
        // width: with period 4 the second octave sees x run to 8 and wraps at 8. A period of 0
        // stays 0.
        period *= 2;
    }
    // Dividing by the sum of the weights brings the result back to 0..1; three octaves add up to
    // 0.875.
    return sum / norm;
}

// The canvas owns both the surface and the context. A new ARGB32 surface is fully transparent.
Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    // Both handles are null in a canvas that has been moved from, so that one has nothing to
    // release.
    if (cr_ != nullptr) {
        cairo_destroy(cr_);
    }
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
    }
}

Canvas::Canvas(Canvas&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)),
      width_(other.width_),
      height_(other.height_) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other) {
        // Swapping hands this canvas's old surface and context to the other object, whose
        // destructor releases them.
        std::swap(surface_, other.surface_);
        std::swap(cr_, other.cr_);
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
    }
    return *this;
}

void setColor(cairo_t* cr, const Rgba& c) {
    // The source stays set until the next one replaces it, so callers set it just before each
    // fill, stroke or paint.
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

namespace {
void addStops(cairo_pattern_t* p, Stops stops) {
    for (const auto& [at, c] : stops) {
        cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
    }
}
}  // namespace

// The end points are in the user space in force at this call, because cairo fixes the pattern to
// the current transform when it is set as the source. Beyond the end points the first and last
// colours continue.
void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Stops stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStops(p, stops);
    cairo_set_source(cr, p);
    // The context holds its own reference after cairo_set_source, so the one from creation is
    // dropped here; without that the pattern would leak.
    cairo_pattern_destroy(p);
}

// Both circles share one centre, so this gives plain rings. Inside r0 the first colour continues
// and outside r1 the last, which is why a stop with zero alpha at the end makes a glow fade out
// cleanly.
void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, Stops stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    addStops(p, stops);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius larger than half a side would make the corner arcs overlap.
    r = std::min({r, w / 2, h / 2});
    // Starts a separate outline; otherwise the first arc would be joined by a line to whatever
    // point the path ended on. The arcs run clockwise from the top right, and cairo adds the
    // straight sides between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

namespace {

// One horizontal or vertical running-sum box pass over 4 interleaved channels.
void boxPass(std::vector<std::uint32_t>& src, std::vector<std::uint32_t>& dst, int w, int h,
             int radius, bool horizontal) {
    // One routine serves both directions: len counts the pixels along a line and lines counts the
    // rows or columns to go through.
    const int len = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    const int span = 2 * radius + 1;
    std::vector<std::uint32_t> line(static_cast<std::size_t>(len));
    for (int l = 0; l < lines; ++l) {
        // Maps a position on the current line to its index in the packed image, moving by 1 along
        // a row and by w along a column.
        auto at = [&](int i) -> std::size_t {
            return horizontal ? static_cast<std::size_t>(l) * w + i
                              : static_cast<std::size_t>(i) * w + l;
        };
        std::uint32_t sum[4] = {0, 0, 0, 0};
        auto px = [&](int i) -> std::uint32_t {
            // Pixels outside the image count as transparent, so a shape touching the border fades
            // there.
            if (i < 0 || i >= len) {
                return 0u;
            }
            return src[at(i)];
        };
        // Fills the window for the first pixel, from -radius to radius. Later pixels only update
        // this sum, so the cost does not grow with the radius.
        for (int i = -radius; i <= radius; ++i) {
            std::uint32_t p = px(i);
            for (int c = 0; c < 4; ++c) {
                sum[c] += (p >> (8 * c)) & 0xff;
            }
        }
        for (int i = 0; i < len; ++i) {
            std::uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                // Adding half the span rounds to nearest. No channel can spill into the next: for
                // radius 1 the largest sum is 3 * 255 = 765, and (765 + 1) / 3 is 255.
                out |= ((sum[c] + span / 2) / span) << (8 * c);
            }
            line[static_cast<std::size_t>(i)] = out;
            // Slides the window one pixel on: the pixel entering on the right is added and the one
            // leaving on the left is taken off.
            std::uint32_t add = px(i + radius + 1);
            std::uint32_t sub = px(i - radius);
            for (int c = 0; c < 4; ++c) {
                sum[c] += (add >> (8 * c)) & 0xff;
                sum[c] -= (sub >> (8 * c)) & 0xff;
            }
        }
        for (int i = 0; i < len; ++i) {
            dst[at(i)] = line[static_cast<std::size_t>(i)];
        }
    }
}

}  // namespace

// Blurs the surface in place with repeated box passes. It must be an ARGB32 image surface, since
// each pixel is handled as a 32-bit word with the alpha in the top byte. A radius of zero or less
// leaves it as it is.
void blur(cairo_surface_t* surface, int radius) {
    if (radius <= 0) {
        return;
    }
    // Finishes any drawing cairo still holds back before the pixels are read directly.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint32_t> a(static_cast<std::size_t>(w) * h);
    std::vector<std::uint32_t> b(a.size());
    // Copies row by row because the stride may be wider than the pixels of a row; the working
    // buffers are packed with no padding.
    for (int y = 0; y < h; ++y) {
        std::memcpy(&a[static_cast<std::size_t>(y) * w],
                    data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(w) * 4);
    }
    // Three box blurs in a row come close to a Gaussian. Each uses half the radius, so radius 8
    // gives boxes of 4 and a reach of 12 pixels; radius 1 still gets a box of 1.
    const int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        // The horizontal pass goes from a to b and the vertical one back, so the result is in a
        // after each round.
        boxPass(a, b, w, h, r, true);
        boxPass(b, a, w, h, r, false);
    }
    // Rounding may leave a colour a step above its alpha; premultiplied pixels must not.
    for (std::uint32_t& p : a) {
        const std::uint32_t alpha = p >> 24;
        std::uint32_t out = p & 0xff000000u;
        for (int c = 0; c < 3; ++c) {
            out |= std::min((p >> (8 * c)) & 0xffu, alpha) << (8 * c);
        }
        p = out;
    }
    for (int y = 0; y < h; ++y) {
        std::memcpy(data + static_cast<std::size_t>(y) * stride,
                    &a[static_cast<std::size_t>(y) * w], static_cast<std::size_t>(w) * 4);
    }
    // Tells cairo that the pixels changed behind its back, so that it does not go on using stale
    // content.
    cairo_surface_mark_dirty(surface);
}

// Runs the path callback once on an empty canvas of the same size, in plain pixel coordinates. Any
// transform set on the target is ignored, but its clip still limits the shadow. The target's
// current path is not touched.
void softShadow(Canvas& canvas, const std::function<void(cairo_t*)>& path, double dx, double dy,
                int radius, const Rgba& c) {
    Canvas tmp(canvas.width(), canvas.height());
    cairo_t* t = tmp.cr();
    cairo_translate(t, dx, dy);
    // The colour is set first so that a shape that strokes itself is drawn in it too.
    setColor(t, c);
    path(t);
    cairo_fill(t);
    // Blur only the part that holds the shape, with room for the spread: shadows of small
    // shapes on large pictures stay cheap.
    cairo_surface_flush(tmp.surface());
    const int w = tmp.width(), h = tmp.height();
    const int stride = cairo_image_surface_get_stride(tmp.surface());
    const unsigned char* data = cairo_image_surface_get_data(tmp.surface());
    // The box starts inside out, so the first visible pixel sets all four sides. If nothing was
    // drawn x1 stays at -1, and the function returns without painting.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        return;
    }
    // The blur reaches at most 1.5 times the radius, or 3 pixels for radius 1, so this margin
    // always holds the whole spread: 18 against 12 for radius 8.
    const int margin = 2 * radius + 2;
    x0 = std::max(0, x0 - margin);
    y0 = std::max(0, y0 - margin);
    x1 = std::min(w - 1, x1 + margin);
    y1 = std::min(h - 1, y1 + margin);
    // The box limits are inclusive, hence the added 1.
    Canvas part(x1 - x0 + 1, y1 - y0 + 1);
    // The negative offset moves the corner of the box to the origin of the small canvas; painting
    // it back at (x0, y0) undoes the shift.
    cairo_set_source_surface(part.cr(), tmp.surface(), -x0, -y0);
    cairo_paint(part.cr());
    blur(part.surface(), radius);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // x0 and y0 are device pixels, so a transform left on the target must not be applied to them a
    // second time.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, part.surface(), x0, y0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Adds one random amount to the three colour channels of a pixel, which changes its brightness and
// not its hue much. At strength 0.04 an opaque pixel moves by up to about 10 steps either way.
void grain(Canvas& canvas, double strength, std::uint32_t seed) {
    cairo_surface_t* s = canvas.surface();
    cairo_surface_flush(s);
    const int w = canvas.width();
    const int h = canvas.height();
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    Rng rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            const int a = static_cast<int>(p >> 24);
            // Scaled by alpha because the colours are premultiplied. The random number is drawn
            // before the test for empty pixels, so the grain at a given position does not depend
            // on how many transparent pixels come before it.
            const double n = (rng.next() - 0.5) * 2 * strength * a;
            if (a == 0) {
                continue;
            }
            std::uint32_t out = p & 0xff000000u;
            for (int c = 0; c < 3; ++c) {
                int v = static_cast<int>((p >> (8 * c)) & 0xff);
                // The upper limit is the alpha and not 255, since a premultiplied colour may not
                // exceed it.
                v = std::clamp(static_cast<int>(std::lround(v + n)), 0, a);
                out |= static_cast<std::uint32_t>(v) << (8 * c);
            }
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(s);
}

// Changes the font and options of the context and leaves them set, so measure and centredTextPath
// wrap it in a save and restore.
void applyFont(cairo_t* cr, const Font& font) {
    cairo_select_font_face(cr, font.family, CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size);
    cairo_font_options_t* o = cairo_font_options_create();
    // Without hinting, the outlines and measures are not snapped to the pixel grid, so text keeps
    // its proportions at any size and the measured box fits the drawn path.
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

// Cairo quietly substitutes another face when a family is missing, which would change all the
// lettering. This asks which face was really loaded for each of the three fonts and reports a
// mismatch to stderr.
bool letteringFontsAvailable() {
    bool ok = true;
    for (const Font& font : {sansBold(10), serifBold(10), condensedBold(10)}) {
        Canvas probe(4, 4);
        applyFont(probe.cr(), font);
        // This scaled font belongs to the context and must not be destroyed here.
        cairo_scaled_font_t* scaled = cairo_get_scaled_font(probe.cr());
        // Stays empty when cairo does not use FreeType or no face is available, and an empty name
        // counts as a mismatch.
        std::string found;
        if (cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
            FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
            if (face != nullptr) {
                found = std::string(face->family_name ? face->family_name : "") + " " +
                        (face->style_name ? face->style_name : "");
            }
            cairo_ft_scaled_font_unlock_face(scaled);
        }
        // The condensed face reports the family "DejaVu Sans" and the style "Condensed Bold".
        const std::string want = font.family;
        const bool condensed = want.find("Condensed") != std::string::npos;
        const std::string family = condensed ? "DejaVu Sans" : want;
        // rfind with position 0 only tests whether the name begins with the family. The condensed
        // font must also show "Condensed" in what was found, or the ordinary DejaVu Sans would
        // pass for it.
        const bool match = found.rfind(family + " ", 0) == 0 &&
                           (!condensed || found.find("Condensed") != std::string::npos);
        if (!match) {
            std::fprintf(stderr,
                         "assetgen: the font \"%s\" is not installed (found \"%s\"); install "
                         "the Debian package fonts-dejavu-core\n",
                         font.family, found.c_str());
            // The loop goes on after a failure, so one run lists all the missing fonts.
            ok = false;
        }
    }
    return ok;
}

// Returns the box of the visible ink, measured from the pen position, together with the advance.
// inkTop is normally negative, as the ink rises above the baseline.
TextBox measure(cairo_t* cr, const Font& font, const std::string& text) {
    cairo_save(cr);
    applyFont(cr, font);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_restore(cr);
    return TextBox{e.width, e.x_bearing, e.y_bearing, e.height, e.x_advance};
}

void centredTextPath(cairo_t* cr, const Font& font, const std::string& text, double cx, double cy) {
    const TextBox box = measure(cr, font, text);
    cairo_save(cr);
    applyFont(cr, font);
    // Centres the visible ink and not the advance or the baseline. With ink 20 wide starting 2
    // right of the pen, cx = 43 puts the pen at 43 - 2 - 10 = 31 and the ink from 33 to 53.
    cairo_move_to(cr, cx - box.inkLeft - box.width / 2, cy - box.inkTop - box.inkHeight / 2);
    cairo_text_path(cr, text.c_str());
    // The path is not part of the saved state, so the glyph outlines remain for the caller while
    // the font change is undone.
    cairo_restore(cr);
}

// Builds the lettering from back to front: glow, drop shadow, outline, gradient fill and a light
// upper edge. A glow with zero alpha or a shadow offset of zero skips that layer.
void drawHeadline(Canvas& canvas, const Headline& style, const std::string& text, double cx,
                  double cy) {
    cairo_t* cr = canvas.cr();
    // All layers use this one path, which keeps them aligned.
    auto path = [&](cairo_t* c) { centredTextPath(c, style.font, text, cx, cy); };
    const TextBox box = measure(cr, style.font, text);
    if (style.glow.a > 0) {
        softShadow(
            canvas,
            [&](cairo_t* c) {
                path(c);
                // Twice the outline width plus 4 makes the glowing shape reach 2 pixels beyond the
                // outline on each side, so it is not hidden behind the letters.
                cairo_set_line_width(c, style.outlineWidth * 2 + 4);
                cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                // The path is kept because softShadow fills it after the callback returns; the
                // stroke and the fill together form the thickened letters.
                cairo_stroke_preserve(c);
            },
            0, 0, style.glowRadius, style.glow);
    }
    if (style.shadowDy > 0) {
        softShadow(
            canvas,
            [&](cairo_t* c) {
                path(c);
                cairo_set_line_width(c, style.outlineWidth * 2);
                cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke_preserve(c);
            },
            0, style.shadowDy, 4, hex(0x05030f, 0.7));
    }
    cairo_save(cr);
    // centredTextPath adds to the current path, so leftovers from earlier drawing must go first.
    cairo_new_path(cr);
    path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, style.outline);
    // A stroke lies half inside the letter, where the fill covers it. Doubling the width leaves
    // outlineWidth visible outside.
    cairo_set_line_width(cr, style.outlineWidth * 2);
    cairo_stroke_preserve(cr);
    const double top = cy - box.inkHeight / 2;
    const double bottom = cy + box.inkHeight / 2;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
    for (const auto& [at, c] : style.fill) {
        cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
    }
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    // A thin light edge on the upper half gives the letters a little relief.
    cairo_clip(cr);
    // The path has just become the clip, so this white fade stays inside the letters. It ends at
    // 45 percent of the ink height.
    setLinear(cr, 0, top, 0, top + box.inkHeight * 0.45,
              {{0, hex(0xffffff, 0.45)}, {1, hex(0xffffff, 0.0)}});
    cairo_paint(cr);
    cairo_restore(cr);
}

// Adds one suit centred on (cx, cy), within half of size in each direction. The path outlives the
// restore, so the caller can stroke or fill it in its own coordinates.
void suitPath(cairo_t* cr, int suit, double cx, double cy, double size) {
    const double s = size;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_new_sub_path(cr);
    switch (suit) {
        case 0: {  // spade: an upside-down heart on a flared stem
            // Both halves use the same numbers with the sign of x changed; a change on one side
            // needs its mirror on the other.
            cairo_move_to(cr, 0, -0.5 * s);
            cairo_curve_to(cr, 0.12 * s, -0.32 * s, 0.5 * s, -0.12 * s, 0.46 * s, 0.1 * s);
            cairo_curve_to(cr, 0.43 * s, 0.28 * s, 0.18 * s, 0.32 * s, 0.05 * s, 0.16 * s);
            cairo_curve_to(cr, 0.08 * s, 0.32 * s, 0.14 * s, 0.42 * s, 0.24 * s, 0.5 * s);
            cairo_line_to(cr, -0.24 * s, 0.5 * s);
            cairo_curve_to(cr, -0.14 * s, 0.42 * s, -0.08 * s, 0.32 * s, -0.05 * s, 0.16 * s);
            cairo_curve_to(cr, -0.18 * s, 0.32 * s, -0.43 * s, 0.28 * s, -0.46 * s, 0.1 * s);
            cairo_curve_to(cr, -0.5 * s, -0.12 * s, -0.12 * s, -0.32 * s, 0, -0.5 * s);
            cairo_close_path(cr);
            break;
        }
        case 1: {  // heart
            cairo_move_to(cr, 0, 0.48 * s);
            cairo_curve_to(cr, -0.18 * s, 0.3 * s, -0.5 * s, 0.08 * s, -0.5 * s, -0.16 * s);
            cairo_curve_to(cr, -0.5 * s, -0.38 * s, -0.34 * s, -0.48 * s, -0.24 * s, -0.48 * s);
            cairo_curve_to(cr, -0.1 * s, -0.48 * s, -0.02 * s, -0.38 * s, 0, -0.28 * s);
            cairo_curve_to(cr, 0.02 * s, -0.38 * s, 0.1 * s, -0.48 * s, 0.24 * s, -0.48 * s);
            cairo_curve_to(cr, 0.34 * s, -0.48 * s, 0.5 * s, -0.38 * s, 0.5 * s, -0.16 * s);
            cairo_curve_to(cr, 0.5 * s, 0.08 * s, 0.18 * s, 0.3 * s, 0, 0.48 * s);
            cairo_close_path(cr);
            break;
        }
        case 2: {  // club: three discs and a stem
            const double r = 0.2 * s;
            cairo_arc(cr, 0, -0.26 * s, r, 0, 2 * kPi);
            cairo_close_path(cr);
            // Without a new sub-path the next arc would be joined to the previous disc by a line.
            cairo_new_sub_path(cr);
            cairo_arc(cr, -0.24 * s, 0.06 * s, r, 0, 2 * kPi);
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0.24 * s, 0.06 * s, r, 0, 2 * kPi);
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            // The stem overlaps the discs and runs in the same direction as they do, so the
            // overlaps stay filled under cairo's default winding rule.
            cairo_move_to(cr, -0.08 * s, -0.1 * s);
            cairo_line_to(cr, 0.08 * s, -0.1 * s);
            cairo_line_to(cr, 0.08 * s, 0.1 * s);
            cairo_curve_to(cr, 0.1 * s, 0.3 * s, 0.16 * s, 0.42 * s, 0.24 * s, 0.5 * s);
            cairo_line_to(cr, -0.24 * s, 0.5 * s);
            cairo_curve_to(cr, -0.16 * s, 0.42 * s, -0.1 * s, 0.3 * s, -0.08 * s, 0.1 * s);
            cairo_close_path(cr);
            break;
        }
        // Suit 3 comes here, and so does any value outside 0 to 2.
        default: {  // diamond with slightly curved sides
            cairo_move_to(cr, 0, -0.5 * s);
            cairo_curve_to(cr, 0.12 * s, -0.3 * s, 0.26 * s, -0.14 * s, 0.38 * s, 0);
            cairo_curve_to(cr, 0.26 * s, 0.14 * s, 0.12 * s, 0.3 * s, 0, 0.5 * s);
            cairo_curve_to(cr, -0.12 * s, 0.3 * s, -0.26 * s, 0.14 * s, -0.38 * s, 0);
            cairo_curve_to(cr, -0.26 * s, -0.14 * s, -0.12 * s, -0.3 * s, 0, -0.5 * s);
            cairo_close_path(cr);
            break;
        }
    }
    cairo_restore(cr);
}

// Alternates between tips at rOuter and notches at rInner. Five points give ten corners, 36
// degrees apart. rotation is the angle of the first tip in radians, and -pi / 2 points it straight
// up.
void starPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points,
              double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2 == 0) ? rOuter : rInner;
        const double a = rotation + i * kPi / points;
        const double x = cx + r * std::cos(a);
        const double y = cy + r * std::sin(a);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
}

void crescentPath(cairo_t* cr, double cx, double cy, double r, double ox, double oy) {
    // Outer arc of the disc, inner arc of the offset disc, joined at their two crossings.
    const double d = std::hypot(ox, oy);
    const double base = std::atan2(oy, ox);
    // Two circles of equal radius cross where the cosine of the angle from the line between their
    // centres is d / (2r). For r = 20 and offset (9, -6), d is about 10.8 and the angle about 74
    // degrees. The clamp keeps acos in its range when the discs no longer meet. r must not be
    // zero.
    const double half = std::acos(std::clamp(d / (2 * r), -1.0, 1.0));
    cairo_new_sub_path(cr);
    // Runs the long way round, on the side away from the offset, from one crossing to the other.
    cairo_arc(cr, cx, cy, r, base + half, base - half + 2 * kPi);
    // Starts at the crossing where the outer arc ended, seen from the second centre, and goes back
    // the opposite way through the first disc, which hollows out the crescent.
    cairo_arc_negative(cr, cx + ox, cy + oy, r, base + kPi + half, base + kPi - half);
    cairo_close_path(cr);
}

// Paints the coin in layers, with either a golden glow or a small dark drop shadow behind it, not
// both.
void drawCoin(Canvas& canvas, double cx, double cy, double r, bool glow) {
    cairo_t* cr = canvas.cr();
    if (glow) {
        softShadow(
            canvas, [&](cairo_t* c) { cairo_arc(c, cx, cy, r * 1.08, 0, 2 * kPi); }, 0, 0,
            static_cast<int>(r * 0.6) + 2, hex(0xffc840, 0.85));
    } else {
        softShadow(
            canvas, [&](cairo_t* c) { cairo_arc(c, cx, cy, r, 0, 2 * kPi); }, 0, r * 0.08,
            static_cast<int>(r * 0.2) + 1, hex(0x000000, 0.5));
    }
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    setLinear(cr, cx - r, cy - r, cx + r, cy + r,
              {{0, hex(0xfff2a0)}, {0.45, hex(0xf6b828)}, {1, hex(0xa85a10)}});
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r * 0.78, 0, 2 * kPi);
    // Runs the other way from the rim's gradient, light at the lower right, so the inner face
    // looks sunk into the coin.
    setLinear(cr, cx + r, cy + r, cx - r, cy - r,
              {{0, hex(0xffe27a)}, {0.5, hex(0xf0a820)}, {1, hex(0xc07010)}});
    cairo_fill(cr);
    // A crescent moon struck into the coin.
    crescentPath(cr, cx - r * 0.04, cy, r * 0.48, r * 0.26, -r * 0.12);
    setColor(cr, hex(0xa05a0c, 0.9));
    cairo_fill(cr);
    // The light crescent lies slightly up and to the left of the dark one, which shows along its
    // edge and makes the moon look struck in.
    crescentPath(cr, cx - r * 0.08, cy - r * 0.04, r * 0.48, r * 0.26, -r * 0.12);
    setColor(cr, hex(0xfff3b8));
    cairo_fill(cr);
    // Shine.
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    // Keeps the highlight inside the coin; the restore below lifts the clip.
    cairo_clip(cr);
    setRadial(cr, cx - r * 0.45, cy - r * 0.5, 0, r * 0.9,
              {{0, hex(0xffffff, 0.7)}, {1, hex(0xffffff, 0)}});
    cairo_paint(cr);
    cairo_restore(cr);
}

void drawMoon(Canvas& canvas, double cx, double cy, double r, double glowScale) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // The halo begins at 0.9 of the radius, under the disc painted next, so no gap can show
    // between the two. glowScale is the halo's outer radius as a multiple of r.
    setRadial(cr, cx, cy, r * 0.9, r * glowScale,
              {{0, hex(0xfff3c8, 0.55)}, {0.25, hex(0xc9b8ff, 0.18)}, {1, hex(0x8060c0, 0)}});
    cairo_arc(cr, cx, cy, r * glowScale, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    setRadial(cr, cx - r * 0.3, cy - r * 0.3, r * 0.1, r * 1.2,
              {{0, hex(0xfffbea)}, {0.7, hex(0xf4e6b8)}, {1, hex(0xd8c48c)}});
    cairo_fill_preserve(cr);
    // Craters and shade are painted within the disc only.
    cairo_clip(cr);
    // Craters: soft darker discs.
    Rng rng(77);
    for (int i = 0; i < 9; ++i) {
        const double a = rng.range(0, 2 * kPi);
        const double d = rng.range(0, r * 0.75);
        // The crater's radius, not the cairo context cr. Centres lie within 0.75 r and radii stay
        // below 0.2 r, so a crater ends before the rim.
        const double cr0 = rng.range(r * 0.06, r * 0.2);
        const double x = cx + d * std::cos(a);
        const double y = cy + d * std::sin(a);
        setRadial(cr, x, y, 0, cr0,
                  {{0, hex(0xc2ae7a, 0.55)}, {0.8, hex(0xcbb784, 0.35)}, {1, hex(0xcbb784, 0)}});
        cairo_arc(cr, x, y, cr0, 0, 2 * kPi);
        cairo_fill(cr);
    }
    // Shade on the lower right.
    setRadial(cr, cx - r * 0.35, cy - r * 0.35, r * 0.6, r * 1.6,
              {{0, hex(0x000000, 0)}, {1, hex(0x4a3a70, 0.45)}});
    cairo_paint(cr);
    cairo_restore(cr);
}

void drawStar(Canvas& canvas, double cx, double cy, double r, bool won) {
    cairo_t* cr = canvas.cr();
    // The same outline serves the glow, the shadow and, with the same numbers below, the star
    // itself.
    auto outer = [&](cairo_t* c) { starPath(c, cx, cy, r, r * 0.5, 5); };
    if (won) {
        softShadow(canvas, outer, 0, 0, static_cast<int>(r * 0.35) + 2, hex(0xffc030, 0.8));
    }
    softShadow(canvas, outer, 0, r * 0.06, 3, hex(0x000000, 0.45));
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    starPath(cr, cx, cy, r, r * 0.5, 5);
    setColor(cr, won ? hex(0x7a3a08) : hex(0x0c0a26));
    // The fill painted next covers the inner half, so the rim shows about 0.08 r wide.
    cairo_set_line_width(cr, r * 0.16);
    cairo_stroke_preserve(cr);
    if (won) {
        setLinear(cr, 0, cy - r, 0, cy + r,
                  {{0, hex(0xfff6b0)}, {0.5, hex(0xffc62e)}, {1, hex(0xe07a10)}});
    } else {
        setLinear(cr, 0, cy - r, 0, cy + r, {{0, hex(0x4a4680)}, {1, hex(0x232055)}});
    }
    cairo_fill(cr);
    // Facets: the inner star, lighter on the upper left.
    starPath(cr, cx, cy - r * 0.03, r * 0.62, r * 0.3, 5);
    setColor(cr, won ? hex(0xfff2a0, 0.5) : hex(0x8a86c0, 0.25));
    cairo_fill(cr);
    // The fills above used up the path, so it is built again as a clip for the gloss.
    starPath(cr, cx, cy, r, r * 0.5, 5);
    cairo_clip(cr);
    setLinear(cr, cx - r, cy - r, cx + r * 0.2, cy + r * 0.2,
              {{0, hex(0xffffff, won ? 0.55 : 0.15)}, {1, hex(0xffffff, 0)}});
    cairo_paint(cr);
    cairo_restore(cr);
}

void batPath(cairo_t* cr, double cx, double cy, double w, double phase) {
    // The wing tip follows the beat (1 up, -1 down); the membrane keeps its depth below the
    // leading edge so that the wing never folds into a line.
    const double beat = std::cos(phase * 2 * kPi);
    const double s = w / 2;
    // Y grows downwards, so a raised wing gives a negative value.
    const double tipY = -beat * 0.5 * s;
    // The wings reach full width at the top and bottom of the beat and shrink to 0.8 when level.
    const double spread = 0.8 + 0.2 * std::fabs(beat);
    // Height of the leading edge at u, from the body at 0 to the tip at 1. It starts at -0.08 s
    // and ends exactly at tipY, because the sine term that arches the wing is zero at both ends.
    auto lead = [&](double u) {
        return -0.08 * s + (tipY + 0.08 * s) * std::pow(u, 1.4) -
               0.14 * s * std::sin(kPi * u) * (0.4 + 0.6 * std::fabs(beat));
    };
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    for (int side = -1; side <= 1; side += 2) {
        // The sign of side mirrors the wing, so one set of numbers draws both.
        const double k = side * spread * s;
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 0.05 * s * side, lead(0));
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            const double u = 0.08 + 0.92 * i / steps;
            cairo_line_to(cr, u * k, lead(u));
        }
        // Trailing edge: three scallops back to the body.
        const double us[] = {1.0, 0.74, 0.48, 0.22, 0.06};
        for (int j = 0; j + 1 < 5; ++j) {
            const double ua = us[j], ub = us[j + 1];
            const double depthB =
                (j + 1 == 4) ? 0.18 * s : 0.3 * s * std::pow(std::sin(kPi * ub * 0.9 + 0.15), 0.6);
            const double xb = ub * k, yb = lead(ub) + depthB;
            const double um = (ua + ub) / 2;
            const double xm = um * k, ym = lead(um) + 0.12 * s;
            cairo_curve_to(cr, ua * k - (ua - um) * k * 0.2, lead(ua) + 0.1 * s, xm, ym, xb, yb);
        }
        cairo_close_path(cr);
    }
    // Body, head and ears.
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_scale(cr, 1, 1.5);
    // The scale stretches the circle into an upright ellipse. It would stretch the centre as well,
    // so y is divided by 1.5 to stay at 0.02 s.
    cairo_arc(cr, 0, 0.02 * s / 1.5, 0.12 * s, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, -0.2 * s, 0.09 * s, 0, 2 * kPi);
    cairo_close_path(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 0.02 * s * side, -0.26 * s);
        cairo_line_to(cr, 0.09 * s * side, -0.38 * s);
        cairo_line_to(cr, 0.1 * s * side, -0.22 * s);
        cairo_close_path(cr);
    }
    cairo_restore(cr);
}

void starField(Canvas& canvas, double x, double y, double w, double h, int count,
               std::uint64_t seed, double keepOff) {
    cairo_t* cr = canvas.cr();
    Rng rng(seed);
    cairo_save(cr);
    for (int i = 0; i < count; ++i) {
        // keepOff leaves a margin on the left and right only; the full height is used.
        const double sx = x + keepOff + rng.next() * (w - 2 * keepOff);
        const double sy = y + rng.next() * h;
        // Each star takes five random numbers in a fixed order. A higher count with the same seed
        // therefore adds stars and leaves the earlier ones in place.
        const double size = rng.next();
        const double bright = 0.35 + 0.65 * rng.next();
        const Rgba c = mix(hex(0xfff6dc), hex(0xc8d0ff), rng.next());
        // About 7 percent of the stars become sparkles, with a radius between 8.65 and 9; the rest
        // are small round dots with a glow.
        if (size > 0.93) {
            drawSparkle(canvas, sx, sy, 4 + size * 5, withAlpha(c, bright));
        } else {
            const double r = 0.5 + size * 1.1;
            setRadial(cr, sx, sy, 0, r * 2.2,
                      {{0, withAlpha(c, bright)},
                       {0.45, withAlpha(c, bright * 0.5)},
                       {1, withAlpha(c, 0)}});
            cairo_arc(cr, sx, sy, r * 2.2, 0, 2 * kPi);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// Paints a round glow and over it a thin four-pointed star that is white in the middle. Both scale
// with the alpha of c, so a caller dims the whole sparkle through the colour.
void drawSparkle(Canvas& canvas, double cx, double cy, double r, const Rgba& c) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    setRadial(cr, cx, cy, 0, r * 0.9, {{0, withAlpha(c, c.a * 0.8)}, {1, withAlpha(c, 0)}});
    cairo_arc(cr, cx, cy, r * 0.9, 0, 2 * kPi);
    cairo_fill(cr);
    starPath(cr, cx, cy, r, r * 0.16, 4);
    setRadial(cr, cx, cy, 0, r,
              {{0, withAlpha(hex(0xffffff), c.a)}, {0.5, withAlpha(c, c.a)}, {1, withAlpha(c, 0)}});
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace assetgen::pic
