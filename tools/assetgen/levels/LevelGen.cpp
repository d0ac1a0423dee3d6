#include "tools/assetgen/levels/LevelGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace assetgen::levels {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180;

// A small deterministic generator (splitmix64), independent of the standard library's
// distributions so that the levels come out the same everywhere.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double range(double a, double b) { return a + (b - a) * uniform(); }
    // An integer from lo to hi, both included.
    int irange(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    bool chance(double p) { return uniform() < p; }
    template <class T>
    void shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i) {
            std::swap(v[i - 1], v[next() % i]);
        }
    }
};

uint64_t seedOf(int number, uint64_t salt) {
    return 0x4D6F6F6E666F6C64ull ^ (static_cast<uint64_t>(number) * 0x9E3779B97F4A7C15ull) ^ salt;
}

// One card place of a layout in level coordinates (y down), rotation clockwise in degrees.
struct Slot {
    double x = 0;
    double y = 0;
    double r = 0;
};
using Shape = std::vector<Slot>;

// Spacing of neighbours in a row that must not cover each other (the card is 77.4 wide).
constexpr double kRowStep = 80;

void rotate(Shape& s, double degrees, double cx, double cy) {
    const double c = std::cos(degrees * kDegToRad), sn = std::sin(degrees * kDegToRad);
    for (Slot& p : s) {
        const double x = p.x - cx, y = p.y - cy;
        // With y down, this turns the layout clockwise on the screen.
        p.x = cx + x * c - y * sn;
        p.y = cy + x * sn + y * c;
        p.r += degrees;
    }
}

void shift(Shape& s, double dx, double dy) {
    for (Slot& p : s) {
        p.x += dx;
        p.y += dy;
    }
}

Shape mirrored(const Shape& s) {
    Shape m = s;
    for (Slot& p : m) {
        p.x = -p.x;
        p.r = -p.r;
    }
    return m;
}

void append(Shape& to, const Shape& from) {
    to.insert(to.end(), from.begin(), from.end());
}

double halfW(double r) {
    const double a = r * kDegToRad;
    return kOverlayHalfWidth * std::fabs(std::cos(a)) + kOverlayHalfHeight * std::fabs(std::sin(a));
}
double halfH(double r) {
    const double a = r * kDegToRad;
    return kOverlayHalfWidth * std::fabs(std::sin(a)) + kOverlayHalfHeight * std::fabs(std::cos(a));
}

struct Extent {
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    double w() const { return maxX - minX; }
    double h() const { return maxY - minY; }
};

Extent extentOf(const Shape& s) {
    Extent e;
    for (const Slot& p : s) {
        e.minX = std::min(e.minX, p.x - halfW(p.r));
        e.maxX = std::max(e.maxX, p.x + halfW(p.r));
        e.minY = std::min(e.minY, p.y - halfH(p.r));
        e.maxY = std::max(e.maxY, p.y + halfH(p.r));
    }
    return e;
}

// The part of the level plane where a card's box (overlay included) may lie on every design
// size: inside each screen's play area and above the furniture along its bottom.
Extent levelRegion() {
    Extent reg{-1e9, -1e9, 1e9, 1e9};
    for (const Screen& s : screens()) {
        float bottom = s.playArea.minY;
        for (const Box& f : s.furniture) {
            bottom = std::max(bottom, f.maxY);
        }
        const double shiftX = 500 - s.width / 2;  // level x = screen x + shiftX
        const double base = s.height / 2 + 376;   // level y = base - screen y
        reg.minX = std::max(reg.minX, s.playArea.minX + shiftX);
        reg.maxX = std::min(reg.maxX, s.playArea.maxX + shiftX);
        reg.minY = std::max(reg.minY, base - s.playArea.maxY);
        reg.maxY = std::min(reg.maxY, base - bottom);
    }
    // Room for rounding positions and rotations to whole units.
    reg.minX += 2;
    reg.minY += 2;
    reg.maxX -= 2;
    reg.maxY -= 2;
    return reg;
}

const Extent& region() {
    static const Extent reg = levelRegion();
    return reg;
}

// Moves the layout into the region, centred with a little play. False when it does not fit.
bool place(Shape& s, Rng& rng) {
    const Extent& reg = region();
    const Extent e = extentOf(s);
    if (s.empty() || e.w() > reg.w() || e.h() > reg.h()) {
        return false;
    }
    const double slackX = reg.w() - e.w(), slackY = reg.h() - e.h();
    const double ox = reg.minX - e.minX + slackX * rng.range(0.35, 0.65);
    const double oy = reg.minY - e.minY + slackY * rng.range(0.3, 0.7);
    shift(s, ox, oy);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Layout families. Each lays its cards in order: later cards lie on earlier ones.

// Peaks: k small pyramids side by side whose lower rows cover the rows above, on an optional
// base row that covers the lowest rows.
Shape peaks(Rng& rng, int lo, int hi) {
    struct Option {
        int k, h;
        bool base;
    };
    std::vector<Option> fit;
    for (int k = 2; k <= 5; ++k) {
        for (int h = 2; h <= 5; ++h) {
            for (bool base : {false, true}) {
                const int widest = base ? k * h + 1 : k * h;
                const int n = k * h * (h + 1) / 2 + (base ? k * h + 1 : 0);
                if (widest <= 11 && n >= lo * 0.7 && n <= hi) {
                    fit.push_back({k, h, base});
                }
            }
        }
    }
    if (fit.empty()) {
        return {};
    }
    const Option o = fit[rng.next() % fit.size()];
    const double dx =
        rng.range(kRowStep, std::min(86.0, 860.0 / (o.base ? o.k * o.h : o.k * o.h - 1)));
    const double dy = rng.range(40, std::min(62.0, 262.0 / o.h));
    Shape s;
    for (int r = 0; r < o.h; ++r) {
        for (int p = 0; p < o.k; ++p) {
            const double apex = p * o.h * dx;
            for (int j = 0; j <= r; ++j) {
                s.push_back({apex + (j - r / 2.0) * dx, r * dy, 0});
            }
        }
    }
    if (o.base) {
        for (int j = 0; j <= o.k * o.h; ++j) {
            s.push_back({-o.h / 2.0 * dx + j * dx, o.h * dy, 0});
        }
    }
    return s;
}

// A pyramid of rows 1 to n, or two smaller ones tilted apart, or an inverted one whose widest
// row lies on top.
Shape pyramid(Rng& rng, int lo, int hi) {
    const int variant = rng.irange(0, 2);
    auto rows = [&](int n, double dx, double dy, bool inverted) {
        Shape s;
        for (int i = 0; i < n; ++i) {
            const int r =
                inverted ? n - 1 - i : i;  // inverted: the single card first, at the bottom
            const int cards = r + 1;
            const double y = inverted ? (n - 1 - r) * dy : r * dy;
            for (int j = 0; j < cards; ++j) {
                s.push_back({(j - r / 2.0) * dx, y, 0});
            }
        }
        return s;
    };
    if (variant == 2) {
        // Twin pyramids.
        int n = 3;
        while ((n + 1) * (n + 2) <= hi) {
            ++n;
        }
        n = std::min(n, 6);
        if (n * (n + 1) < lo * 0.7) {
            return {};
        }
        n = rng.irange(std::max(3, n - 1), n);
        const double dx = rng.range(kRowStep, 84);
        const double dy = rng.range(34, std::min(56.0, 262.0 / (n - 1)));
        Shape left = rows(n, dx, dy, false);
        const double tilt = rng.range(0, 10);
        rotate(left, -tilt, 0, (n - 1) * dy);
        const double gap = (n - 1) * dx / 2 + rng.range(60, 110);
        Shape s = left;
        shift(s, -gap, 0);
        Shape right = mirrored(left);
        shift(right, gap, 0);
        append(s, right);
        return s;
    }
    int n = 4;
    while ((n + 1) * (n + 2) / 2 <= hi && n < 9) {
        ++n;
    }
    if (n * (n + 1) / 2 < lo * 0.7) {
        return {};
    }
    n = rng.irange(std::max(4, n - 1), n);
    const double dx = rng.range(kRowStep, std::min(88.0, 860.0 / (n - 1)));
    const double dy = rng.range(34, std::min(58.0, 262.0 / (n - 1)));
    return rows(n, dx, dy, variant == 1);
}

// A wall of rows, plain or as bricks, with an optional second layer over the joints.
Shape wall(Rng& rng, int lo, int hi) {
    const int R = rng.irange(2, 5);
    const double dx = rng.range(kRowStep, 92);
    const int maxC = std::min(11, static_cast<int>(860 / dx) + 1);
    const int C = rng.irange(std::min(6, maxC), maxC);
    const double dy = rng.range(44, std::min(72.0, 262.0 / std::max(1, R - 1)));
    const bool brick = rng.chance(0.6);
    Shape s;
    for (int i = 0; i < R; ++i) {
        const bool offset = brick && i % 2 == 1;
        const int cols = offset ? C - 1 : C;
        for (int j = 0; j < cols; ++j) {
            s.push_back({(j + (offset ? 0.5 : 0.0)) * dx, i * dy, 0});
        }
    }
    if (static_cast<int>(s.size()) > hi) {
        return {};
    }
    // Second layer over the joints of the first, as far as the count allows.
    if (static_cast<int>(s.size()) < lo && R >= 2) {
        Shape layer;
        for (int i = 0; i + 1 < R; ++i) {
            for (int j = 0; j + 1 < C; ++j) {
                layer.push_back({(j + 0.5) * dx, (i + 0.5) * dy, 0});
            }
        }
        const int room = hi - static_cast<int>(s.size());
        if (static_cast<int>(layer.size()) > room) {
            // Keep a centred band of the layer.
            const double mid = (C - 1) * dx / 2;
            std::stable_sort(layer.begin(), layer.end(), [&](const Slot& a, const Slot& b) {
                return std::fabs(a.x - mid) < std::fabs(b.x - mid);
            });
            layer.resize(static_cast<size_t>(room));
            std::stable_sort(layer.begin(), layer.end(), [](const Slot& a, const Slot& b) {
                return a.y < b.y || (a.y == b.y && a.x < b.x);
            });
        }
        append(s, layer);
    }
    if (rng.chance(0.3)) {
        rotate(s, rng.range(-6, 6), (C - 1) * dx / 2, (R - 1) * dy / 2);
    }
    return s;
}

// Cards along one arc, turned with it; `up` bends it like a rainbow, else like a smile.
Shape arc(double radius, double spanDeg, double step, bool up) {
    Shape s;
    const double span = spanDeg * kDegToRad;
    const int n = std::max(2, static_cast<int>(2 * radius * span / step) + 1);
    for (int i = 0; i < n; ++i) {
        const double phi = -span + 2 * span * i / (n - 1);
        const double deg = phi / kDegToRad;
        if (up) {
            s.push_back({radius * std::sin(phi), -radius * std::cos(phi), deg});
        } else {
            s.push_back({radius * std::sin(phi), radius * std::cos(phi), -deg});
        }
    }
    return s;
}

// One to three concentric arcs, the inner ones lying on the outer ones; or two waves.
Shape arcs(Rng& rng, int /*lo*/, int hi) {
    if (rng.chance(0.25)) {
        // Waves: rows following a sine, each card turned with the slope.
        const int rows = rng.irange(2, 3);
        const double amp = rng.range(20, 45), wave = rng.range(380, 700);
        const double step = rng.range(68, 84), rowGap = rng.range(70, 95);
        const int n = static_cast<int>(820 / step) + 1;
        Shape s;
        for (int r = 0; r < rows; ++r) {
            const double phase = r * rng.range(0.5, 1.5);
            for (int i = 0; i < n; ++i) {
                const double x = i * step;
                const double k = 2 * kPi / wave;
                const double y = r * rowGap + amp * std::sin(k * x + phase);
                const double slope = amp * k * std::cos(k * x + phase);
                s.push_back({x, y, std::atan(slope) / kDegToRad});
            }
        }
        return static_cast<int>(s.size()) <= hi ? s : Shape{};
    }
    const bool up = rng.chance(0.6);
    const int count = rng.irange(1, 3);
    const double outer = rng.range(280, 460);
    const double span = rng.range(40, 68);
    const double ring = rng.range(72, 96);
    Shape s;
    for (int i = 0; i < count; ++i) {
        const double radius = outer - i * ring;
        if (radius < 150) {
            break;
        }
        // Neighbours overlap a little on the outer arcs and lie apart on the innermost.
        const double step = i + 1 == count ? rng.range(kRowStep, 90) : rng.range(58, 76);
        append(s, arc(radius, span, step, up));
    }
    if (static_cast<int>(s.size()) > hi) {
        return {};
    }
    return s;
}

// One fan of cards turned about a pivot below them, laid in the given order.
Shape fan(int cards, double radius, double stepDeg, int order) {
    Shape s;
    for (int i = 0; i < cards; ++i) {
        const double deg = (i - (cards - 1) / 2.0) * stepDeg;
        const double a = deg * kDegToRad;
        s.push_back({radius * std::sin(a), -radius * std::cos(a), deg});
    }
    if (order == 1) {
        std::reverse(s.begin(), s.end());
    } else if (order == 2) {
        // From both ends to the middle: the middle card lies on top.
        Shape o;
        for (int i = 0, j = cards - 1; i <= j; ++i, --j) {
            o.push_back(s[static_cast<size_t>(i)]);
            if (i != j) {
                o.push_back(s[static_cast<size_t>(j)]);
            }
        }
        s = o;
    }
    return s;
}

// Fans side by side, with an optional row of cards over their feet.
Shape fans(Rng& rng, int /*lo*/, int hi) {
    const int count = rng.irange(2, 4);
    Shape s;
    const double radius = rng.range(130, 210);
    const double step = rng.range(8, 13);
    const int cards = rng.irange(4, 8);
    const int order = rng.irange(0, 2);
    const double width = 2 * radius * std::sin((cards - 1) * step / 2 * kDegToRad) + 90;
    const double gap = std::max(width + rng.range(0, 20), 200.0);
    for (int f = 0; f < count; ++f) {
        Shape one = fan(cards, radius, step, f % 2 == 1 && order == 0 ? 1 : order);
        shift(one, f * gap, 0);
        append(s, one);
    }
    if (rng.chance(0.6)) {
        // The row runs under all fans and lies on their feet.
        const double from = -width / 2 + 44, to = (count - 1) * gap + width / 2 - 44;
        const int n = static_cast<int>((to - from) / kRowStep) + 1;
        const double pitch = n > 1 ? (to - from) / (n - 1) : 0;
        const double y = -radius + rng.range(60, 95);
        for (int i = 0; i < n; ++i) {
            s.push_back({from + i * pitch, y, 0});
        }
    }
    if (static_cast<int>(s.size()) > hi) {
        return {};
    }
    return s;
}

// Columns of cascading cards, each lower card lying on the one above.
Shape columns(Rng& rng, int /*lo*/, int hi) {
    const int C = rng.irange(5, 9);
    const double gap = rng.range(92, std::min(118.0, 860.0 / (C - 1)));
    const double dy = rng.range(26, 40);
    const int maxH = std::min(7, static_cast<int>(262 / dy) + 1);
    const int pattern = rng.irange(0, 3);
    std::vector<int> heights(static_cast<size_t>(C));
    for (int c = 0; c < C; ++c) {
        int h = 0;
        switch (pattern) {
            case 0:  // rising to the right
                h = 2 + c * (maxH - 2) / std::max(1, C - 1);
                break;
            case 1:  // a valley
                h = 2 + std::abs(2 * c - (C - 1)) * (maxH - 2) / std::max(1, C - 1);
                break;
            case 2:  // a mountain
                h = maxH - std::abs(2 * c - (C - 1)) * (maxH - 2) / std::max(1, C - 1);
                break;
            default:
                h = rng.irange(2, maxH);
        }
        heights[static_cast<size_t>(c)] = std::clamp(h, 1, maxH);
    }
    const double tilt = rng.chance(0.4) ? rng.range(2, 6) : 0;
    Shape s;
    const int rowsMax = *std::max_element(heights.begin(), heights.end());
    for (int r = 0; r < rowsMax; ++r) {
        for (int c = 0; c < C; ++c) {
            if (r < heights[static_cast<size_t>(c)]) {
                const double side = c - (C - 1) / 2.0;
                s.push_back({c * gap, r * dy, side * tilt / std::max(1.0, (C - 1) / 2.0)});
            }
        }
    }
    if (static_cast<int>(s.size()) > hi) {
        return {};
    }
    return s;
}

// A diamond of rows 1, 2, ... n, ... 2, 1, or an oval ring around a small pyramid.
Shape diamond(Rng& rng, int /*lo*/, int hi) {
    if (rng.chance(0.5)) {
        int n = 3;
        while ((n + 1) * (n + 1) <= hi && n < 6) {
            ++n;
        }
        const double dx = rng.range(kRowStep, 86);
        const double dy = rng.range(24, std::min(44.0, 262.0 / (2 * n - 2)));
        Shape s;
        for (int r = 0; r < 2 * n - 1; ++r) {
            const int cards = r < n ? r + 1 : 2 * n - 1 - r;
            for (int j = 0; j < cards; ++j) {
                s.push_back({(j - (cards - 1) / 2.0) * dx, r * dy, 0});
            }
        }
        return s;
    }
    const double rx = rng.range(300, 390), ry = rng.range(95, 125);
    const int n = rng.irange(14, 22);
    Shape s;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        const double x = rx * std::sin(t), y = -ry * std::cos(t);
        // The outward normal of the oval; cards on the upper half point their tops along it,
        // cards on the lower half towards the middle, so that none stands on its head.
        const double nx = x / (rx * rx), ny = y / (ry * ry);
        const double deg = (y <= 0 ? std::atan2(nx, -ny) : std::atan2(-nx, ny)) / kDegToRad;
        s.push_back({x, y, std::clamp(deg, -40.0, 40.0)});
    }
    const int inner = std::clamp(hi - n, 0, 10);
    const int rows = inner >= 10 ? 4 : inner >= 6 ? 3 : inner >= 3 ? 2 : 0;
    for (int r = 0; r < rows; ++r) {
        for (int j = 0; j <= r; ++j) {
            s.push_back({(j - r / 2.0) * kRowStep, -ry * 0.55 + r * 40, 0});
        }
    }
    if (static_cast<int>(s.size()) > hi) {
        return {};
    }
    return s;
}

// Mirrored side pieces (fans, small pyramids or cascades) around a centre piece.
Shape mixed(Rng& rng, int /*lo*/, int hi) {
    Shape side;
    switch (rng.irange(0, 2)) {
        case 0: {
            // One draw a statement, so that every compiler draws in the same order.
            const double stepDeg = rng.range(8, 12);
            const double radius = rng.range(120, 170);
            const int cards = rng.irange(4, 6);
            side = fan(cards, radius, stepDeg, 0);
            break;
        }
        case 1: {
            const int n = rng.irange(3, 4);
            const double dy = rng.range(36, 52);
            for (int r = 0; r < n; ++r) {
                for (int j = 0; j <= r; ++j) {
                    side.push_back({(j - r / 2.0) * kRowStep, r * dy, 0});
                }
            }
            rotate(side, -rng.range(4, 12), 0, 0);
            break;
        }
        default: {
            const double dy = rng.range(28, 38);
            const int h = rng.irange(3, 5);
            for (int r = 0; r < h; ++r) {
                for (int c = 0; c < 2; ++c) {
                    side.push_back({c * 96.0, r * dy, -4.0 + c * 2});
                }
            }
        }
    }
    Shape centre;
    switch (rng.irange(0, 2)) {
        case 0: {
            const double step = rng.range(kRowStep, 88);
            const double spanDeg = rng.range(35, 55);
            const double radius = rng.range(200, 280);
            centre = arc(radius, spanDeg, step, true);
            break;
        }
        case 1: {
            const int n = rng.irange(3, 5);
            const double dy = rng.range(32, 48);
            for (int r = 0; r < n; ++r) {
                for (int j = 0; j <= r; ++j) {
                    centre.push_back({(j - r / 2.0) * kRowStep, r * dy, 0});
                }
            }
            break;
        }
        default: {
            const double stepDeg = rng.range(9, 12);
            const double radius = rng.range(140, 200);
            const int cards = rng.irange(5, 7);
            centre = fan(cards, radius, stepDeg, 2);
        }
    }
    const Extent se = extentOf(side), ce = extentOf(centre);
    const double sideMid = (se.minX + se.maxX) / 2;
    const double centreMid = (ce.minX + ce.maxX) / 2;
    shift(centre, -centreMid, -(ce.minY + ce.maxY) / 2);
    const double off = ce.w() / 2 + se.w() / 2 + rng.range(10, 40);
    Shape left = side;
    shift(left, -sideMid - off, -(se.minY + se.maxY) / 2);
    Shape right = mirrored(side);
    shift(right, sideMid + off, -(se.minY + se.maxY) / 2);
    Shape s;
    // The side pieces first, alternating, so that neither side lies on the other.
    for (size_t i = 0; i < left.size(); ++i) {
        s.push_back(left[i]);
        s.push_back(right[i]);
    }
    append(s, centre);
    if (static_cast<int>(s.size()) > hi) {
        return {};
    }
    return s;
}

using Family = Shape (*)(Rng&, int, int);
struct FamilyEntry {
    const char* name;
    Family build;
    bool early;  // simple enough for the first levels
};
constexpr std::array<FamilyEntry, 8> kFamilies = {{
    {"peaks", peaks, true},
    {"pyramid", pyramid, true},
    {"wall", wall, true},
    {"arcs", arcs, false},
    {"fans", fans, false},
    {"columns", columns, true},
    {"diamond", diamond, false},
    {"mixed", mixed, false},
}};

size_t rawFamily(int number, int draw) {
    Rng rng(seedOf(number, 0xFA0111E5ull + static_cast<uint64_t>(draw)));
    std::vector<size_t> pool;
    for (size_t i = 0; i < kFamilies.size(); ++i) {
        if (number > 10 || kFamilies[i].early) {
            pool.push_back(i);
        }
    }
    return pool[rng.next() % pool.size()];
}

size_t familyIndex(int number) {
    // Never the same family twice in a row.
    const size_t prev = number > 1 ? rawFamily(number - 1, 0) : kFamilies.size();
    size_t f = rawFamily(number, 0);
    for (int draw = 1; f == prev && draw < 64; ++draw) {
        f = rawFamily(number, draw);
    }
    return f;
}

// The range of the card count for a level.
std::pair<int, int> cardRange(int number) {
    const double o = (number - 1) / double(kLevelCount - 1);
    const double page = ((number - 1) % 10) / 9.0;
    const int lo = 20 + static_cast<int>(std::lround(28 * o + 5 * page * std::sqrt(o)));
    const int hi = lo + 4 + static_cast<int>(std::lround(6 * o));
    return {std::clamp(lo, kMinCards, kMaxCards), std::clamp(hi, kMinCards, kMaxCards)};
}

// Inserts `count` cards just under existing ones, all offset the same way, so that they show as
// neat piles; with more piles than cards a pile grows a second card below.
void addPiles(Shape& s, int count, Rng& rng) {
    static constexpr std::array<std::pair<double, double>, 4> kOffsets = {
        {{0, -9}, {-6, -7}, {6, -7}, {0, -12}}};
    const auto [ux, uy] = kOffsets[rng.next() % kOffsets.size()];
    std::vector<int> depth(s.size(), 0);
    for (int k = 0; k < count; ++k) {
        // A card with the shallowest pile below it, drawn at random among those.
        const int shallowest = *std::min_element(depth.begin(), depth.end());
        std::vector<size_t> choice;
        for (size_t i = 0; i < s.size(); ++i) {
            if (depth[i] == shallowest) {
                choice.push_back(i);
            }
        }
        const size_t j = choice[rng.next() % choice.size()];
        // The new card goes under the lowest card of that pile, offset in the card's own frame.
        size_t bottom = j;
        for (int d = 0; d < depth[j]; ++d) {
            --bottom;
        }
        Slot under = s[bottom];
        const double a = under.r * kDegToRad;
        under.x += ux * std::cos(a) - uy * std::sin(a);
        under.y += ux * std::sin(a) + uy * std::cos(a);
        const int newDepth = depth[j] + 1;
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(bottom), under);
        depth.insert(depth.begin() + static_cast<std::ptrdiff_t>(bottom),
                     std::numeric_limits<int>::max());
        depth[j + 1] = newDepth;
    }
}

int openCards(const Level& level) {
    const auto covers = coveredBy(level);
    int open = 0;
    for (size_t i = 0; i < level.cards.size(); ++i) {
        const int p = level.cards[i].prop;
        const bool locked = p == kPropRocks || p == kPropSnow || p == kPropRedSnow;
        open += covers[i].empty() && !locked && level.cards[i].id != kHammerId;
    }
    return open;
}

// Pool positions dealt in turn from a shuffled bag of 1 to 52, refilled when empty.
struct Bag {
    std::vector<int> ids;
    Rng& rng;
    explicit Bag(Rng& r) : rng(r) {}
    int take() {
        if (ids.empty()) {
            for (int i = 1; i <= 52; ++i) {
                ids.push_back(i);
            }
            rng.shuffle(ids);
        }
        const int v = ids.back();
        ids.pop_back();
        return v;
    }
};

struct Plan {
    int ice = 0, snow = 0, ivy = 0, rocks = 0, rice = 0, redSnow = 0;
    int total() const { return ice + snow + ivy + rocks + rice + redSnow + (rocks > 0); }
};

bool unlocked(Obstacle o, int number) {
    return number >= introLevel(o);
}

// The obstacle plan for a level: each obstacle alone on its first three levels, then a mix
// that grows with the difficulty.
Plan planFor(int number, double d, Rng& rng, int cards) {
    Plan p;
    const std::array<Obstacle, 4> all = {Obstacle::Ice, Obstacle::Ivy, Obstacle::Rocks,
                                         Obstacle::Rice};
    std::vector<Obstacle> kinds;
    bool intro = false;
    for (Obstacle o : all) {
        const int first = introLevel(o);
        if (number >= first && number < first + 3) {
            kinds = {o};
            intro = number == first;
        }
    }
    if (kinds.empty()) {
        std::vector<Obstacle> open;
        for (Obstacle o : all) {
            if (unlocked(o, number)) {
                open.push_back(o);
            }
        }
        if (open.empty()) {
            return p;
        }
        const double o = (number - 1) / double(kLevelCount - 1);
        if (!rng.chance(std::min(0.85, 0.45 + 0.6 * o))) {
            return p;  // a level without obstacles now and then
        }
        rng.shuffle(open);
        size_t want = 1;
        if (open.size() >= 2 && rng.chance(std::min(0.55, 0.1 + 0.7 * o))) {
            want = 2;
        }
        if (open.size() >= 3 && rng.chance(0.4 * o)) {
            want = 3;
        }
        open.resize(want);
        kinds = std::move(open);
    }
    for (Obstacle o : kinds) {
        switch (o) {
            case Obstacle::Ice:
                p.ice = intro ? 2 : 1 + static_cast<int>(std::lround(2 * d)) + rng.irange(0, 1);
                p.snow = intro ? 1 : 1 + static_cast<int>(std::lround(3 * d)) + rng.irange(0, 1);
                break;
            case Obstacle::Rice:
                p.rice = intro ? 2 : 1 + static_cast<int>(std::lround(2 * d)) + rng.irange(0, 1);
                p.redSnow = intro ? 1 : 1 + static_cast<int>(std::lround(3 * d)) + rng.irange(0, 1);
                break;
            case Obstacle::Ivy:
                p.ivy = intro ? 2 : 1 + static_cast<int>(std::lround(4 * d)) + rng.irange(0, 1);
                break;
            case Obstacle::Rocks:
                p.rocks = intro ? 2 : 2 + static_cast<int>(std::lround(4 * d)) + rng.irange(0, 1);
                break;
        }
    }
    // Leave at least half of the table plain.
    while (p.total() > cards / 2) {
        int* biggest = &p.ice;
        for (int* v : {&p.snow, &p.ivy, &p.rocks, &p.rice, &p.redSnow}) {
            if (*v > *biggest) {
                biggest = v;
            }
        }
        --*biggest;
    }
    return p;
}

// Puts the planned obstacles on the level's cards. The cards under a lock must all come free in
// some order of play, and enough cards must lie open at the start.
bool applyObstacles(Level& level, const Plan& plan, Rng& rng, int minOpen, bool gentle) {
    const auto covers = coveredBy(level);
    const size_t n = level.cards.size();
    const std::vector<LevelCard> plain = level.cards;
    for (int attempt = 0; attempt < 80; ++attempt) {
        level.cards = plain;
        std::vector<size_t> free;
        for (size_t i = 0; i < n; ++i) {
            free.push_back(i);
        }
        rng.shuffle(free);
        auto take = [&](auto&& accept) -> long {
            for (size_t k = 0; k < free.size(); ++k) {
                if (accept(free[k])) {
                    const size_t i = free[k];
                    free.erase(free.begin() + static_cast<std::ptrdiff_t>(k));
                    return static_cast<long>(i);
                }
            }
            return -1;
        };
        auto any = [](size_t) { return true; };
        bool ok = true;
        if (plan.rocks > 0) {
            // The hammer hides under at least one card and is never the first card.
            const long h = take([&](size_t i) { return i > 0 && !covers[i].empty(); });
            if (h < 0) {
                return false;
            }
            level.cards[static_cast<size_t>(h)].id = kHammerId;
            level.cards[static_cast<size_t>(h)].prop = kPropHammer;
        }
        auto put = [&](int count, int prop, bool preferOpen) {
            for (int k = 0; k < count && ok; ++k) {
                long i = -1;
                if (preferOpen && rng.chance(0.5)) {
                    i = take([&](size_t c) { return covers[c].empty(); });
                }
                if (i < 0) {
                    i = take(any);
                }
                if (i < 0) {
                    ok = false;
                } else {
                    level.cards[static_cast<size_t>(i)].prop = prop;
                }
            }
        };
        // On a gentle level the cards that release a lock lie where they are seen.
        put(plan.ice, kPropIce, gentle);
        put(plan.rice, kPropRice, gentle);
        put(plan.rocks, kPropRocks, false);
        put(plan.snow, kPropSnow, true);
        put(plan.redSnow, kPropRedSnow, true);
        put(plan.ivy, kPropIvy, true);
        if (ok && stuckCards(level) == 0 && openCards(level) >= minOpen) {
            return true;
        }
    }
    level.cards = plain;
    return false;
}

// The hammer card takes the place of a card drawn from the bag, and that card's pool position
// goes unused; on a table of more than 52 cards the card drawn after the bag ran out would then
// repeat one of the first 52. It takes the unused position instead, so the first 52 cards that
// are not the hammer hold every position once.
void keepPoolPositionsApart(Level& level, const std::vector<LevelCard>& drawn) {
    constexpr size_t kBag = 52;
    if (level.cards.size() <= kBag) {
        return;
    }
    for (size_t h = 0; h < kBag; ++h) {
        if (level.cards[h].id == kHammerId) {
            level.cards[kBag].id = drawn[h].id;
            return;
        }
    }
}

}  // namespace

int introLevel(Obstacle o) {
    switch (o) {
        case Obstacle::Ice:
            return 12;
        case Obstacle::Ivy:
            return 32;
        case Obstacle::Rocks:
            return 52;
        case Obstacle::Rice:
            return 72;
    }
    return kLevelCount + 1;
}

double difficulty(int number) {
    const double o = (number - 1) / double(kLevelCount - 1);
    const double page = ((number - 1) % 10) / 9.0;
    return std::clamp(0.75 * std::pow(o, 0.8) + 0.25 * page, 0.0, 1.0);
}

namespace {

// Builds a level of the size and obstacles of level `number` from `seed`, trying the families
// from `firstFamily` on.
Level buildLevel(int number, uint64_t seed, size_t firstFamily, std::string* family) {
    Rng rng(seed);
    const double d = difficulty(number);
    auto [lo, hi] = cardRange(number);
    bool intro = false;
    for (Obstacle o : {Obstacle::Ice, Obstacle::Ivy, Obstacle::Rocks, Obstacle::Rice}) {
        intro = intro || number == introLevel(o);
    }
    if (intro) {
        // A gentle first meeting with a new obstacle: a small table.
        hi = std::min(hi, 28);
        lo = std::min(lo, hi - 4);
    }
    const int minOpen = number <= 100 ? 3 : 2;
    size_t chosen = firstFamily % kFamilies.size();
    // Every family gets its turn; a level that none can make is returned as it stands, and the
    // caller reports what is wrong with it.
    constexpr int kAttemptsPerFamily = 150;
    constexpr int kAttempts = kAttemptsPerFamily * static_cast<int>(kFamilies.size());
    Level last;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0 && attempt % kAttemptsPerFamily == 0) {
            chosen = (chosen + 1) % kFamilies.size();  // this family cannot make the count
        }
        Shape s = kFamilies[chosen].build(rng, lo, hi);
        const int target = rng.irange(lo, hi);
        if (s.empty() || static_cast<int>(s.size()) > hi ||
            static_cast<int>(s.size()) < target * 0.6) {
            continue;
        }
        if (static_cast<int>(s.size()) < target) {
            addPiles(s, target - static_cast<int>(s.size()), rng);
        }
        if (!place(s, rng)) {
            continue;
        }
        Level level;
        Bag bag(rng);
        for (const Slot& p : s) {
            LevelCard c;
            c.x = static_cast<int>(std::lround(p.x));
            c.y = static_cast<int>(std::lround(p.y));
            c.r = static_cast<int>(std::lround(p.r));
            c.id = bag.take();
            level.cards.push_back(c);
        }
        if (openCards(level) < minOpen) {
            continue;
        }
        const Plan plan = planFor(number, d, rng, static_cast<int>(level.cards.size()));
        const std::vector<LevelCard> drawn = level.cards;
        if (!applyObstacles(level, plan, rng, minOpen, intro)) {
            continue;
        }
        keepPoolPositionsApart(level, drawn);
        const int n = static_cast<int>(level.cards.size());
        // A generous deck on the first levels, tighter as the game goes on.
        const double early = std::max(0.0, 1 - number / 60.0);
        int deck =
            static_cast<int>(std::lround(0.5 * n + 12 - 6 * d + 7 * early)) + (intro ? 3 : 0);
        deck = std::clamp(deck, kMinDeck, kMaxDeck);
        for (int k = 0; k < deck; ++k) {
            level.deck.push_back(bag.take());
        }
        if (family) {
            *family = kFamilies[chosen].name;
        }
        if (checkLevel(level).empty()) {
            return level;
        }
        last = std::move(level);
    }
    return last;
}

}  // namespace

Level makeLevel(int number, std::string* family) {
    return buildLevel(number, seedOf(number, 0x1E7E1ull), familyIndex(number), family);
}

Level makeLevelFromSeed(int number, uint64_t seed, std::string* family) {
    return buildLevel(number, seed, static_cast<size_t>(seed % kFamilies.size()), family);
}

}  // namespace assetgen::levels
