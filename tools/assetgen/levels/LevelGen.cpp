#include "tools/assetgen/levels/LevelGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "solver/Deal.h"
#include "solver/Solver.h"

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
Shape peaks(Rng& rng, int lo, int hi, int variant) {
    struct Option {
        int k, h;
        bool base;
    };
    std::vector<Option> fit;
    {
        const int k = 2 + variant / 2;
        const bool base = variant % 2 == 1;
        for (int h = 2; h <= 5; ++h) {
            {
                const int widest = base ? k * h + 1 : k * h;
                const int n = k * h * (h + 1) / 2 + (base ? k * h + 1 : 0);
                if (widest <= 11 && n >= lo * 0.5 && n <= hi) {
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

// A pyramid of rows, or two smaller ones of rows 1 to n tilted apart, or an inverted one whose
// widest row lies on top.
Shape pyramid(Rng& rng, int lo, int hi, int variant) {
    // Rows of `first` + 1 to n cards, the narrowest first: on top, or inverted at the bottom,
    // so that the widest row lies open over the others.
    auto rows = [&](int n, double dx, double dy, bool inverted, int first) {
        Shape s;
        for (int r = first; r < n; ++r) {
            const int cards = r + 1;
            const double y = (inverted ? n - 1 - r : r - first) * dy;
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
        Shape left = rows(n, dx, dy, false, 0);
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
    // Cut flat at the top, its first row of two or three cards: under a point every card
    // would lie beneath a chain of all the rows.
    const int top = rng.irange(1, 2);
    auto cardsOf = [top](int n) { return n * (n + 1) / 2 - top * (top + 1) / 2; };
    int n = top + 3;
    while (cardsOf(n + 1) <= hi && n < 10) {
        ++n;
    }
    if (cardsOf(n) < lo * 0.6) {
        return {};
    }
    n = rng.irange(std::max(top + 3, n - 1), n);
    const double dx = rng.range(kRowStep, std::min(88.0, 860.0 / (n - 1)));
    // Rows far enough apart that a card lies on the row next to it and hardly on the one
    // beyond, where the height allows.
    const double most = std::min(58.0, 262.0 / (n - top - 1));
    const double dy = rng.range(std::min(50.0, most), most);
    return rows(n, dx, dy, variant == 1, top);
}

// A wall of rows, plain or as bricks, with an optional second layer over the joints.
Shape wall(Rng& rng, int /*lo*/, int hi, int variant) {
    const bool brick = variant == 1 || variant == 3 || variant == 4;
    const bool layered = variant == 2 || variant == 3;
    const int R = rng.irange(2, 5);
    const double dx = rng.range(kRowStep, 92);
    const int maxC = std::min(11, static_cast<int>(860 / dx) + 1);
    const int C = rng.irange(std::min(6, maxC), maxC);
    const double dy = rng.range(44, std::min(72.0, 262.0 / std::max(1, R - 1)));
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
    if (layered && R >= 2) {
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
    if (variant == 4) {
        const double tilt = rng.range(2, 6);
        rotate(s, rng.chance(0.5) ? tilt : -tilt, (C - 1) * dx / 2, (R - 1) * dy / 2);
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
Shape arcs(Rng& rng, int /*lo*/, int hi, int variant) {
    if (variant >= 6) {
        // Waves: rows following a sine, each card turned with the slope.
        const int rows = variant - 4;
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
    const bool up = variant < 3;
    const int count = variant % 3 + 2;
    // Four arcs fit the height of the play area only close together and short: each ring
    // adds its gap, and the inner arc's ends sag below the outer one's top.
    const bool four = count == 4;
    const double ring = rng.range(four ? 66 : 72, four ? 76 : 96);
    const double outer = rng.range(std::max(280.0, 160 + (count - 1) * ring), four ? 420.0 : 460.0);
    const double span = rng.range(four ? 28 : 40, four ? 40 : 68);
    Shape s;
    for (int i = 0; i < count; ++i) {
        const double radius = outer - i * ring;
        if (radius < 150) {
            break;
        }
        // Neighbours on one arc lie apart, so that only the rings cover each other: the turned
        // cards' corners reach further than their centres' distance shows, and the pitch
        // leaves room for that.
        const double step = rng.range(kRowStep + 8, 96);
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
Shape fans(Rng& rng, int /*lo*/, int hi, int variant) {
    const int count = rng.irange(2, 4);
    Shape s;
    const double radius = rng.range(130, 210);
    const double step = rng.range(8, 13);
    const int cards = rng.irange(4, 8);
    const int order = variant % 3;
    const double width = 2 * radius * std::sin((cards - 1) * step / 2 * kDegToRad) + 90;
    const double gap = std::max(width + rng.range(0, 20), 200.0);
    for (int f = 0; f < count; ++f) {
        Shape one = fan(cards, radius, step, f % 2 == 1 && order == 0 ? 1 : order);
        shift(one, f * gap, 0);
        append(s, one);
    }
    if (variant >= 3) {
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
Shape columns(Rng& rng, int /*lo*/, int hi, int variant) {
    const int C = rng.irange(5, 9);
    const double gap = rng.range(92, std::min(118.0, 860.0 / (C - 1)));
    const double dy = rng.range(26, 40);
    const int maxH = std::min(7, static_cast<int>(262 / dy) + 1);
    const int pattern = variant;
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
            case 4:  // falling to the right
                h = 2 + (C - 1 - c) * (maxH - 2) / std::max(1, C - 1);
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
Shape diamond(Rng& rng, int /*lo*/, int hi, int variant) {
    if (variant == 0) {
        // Columns of 1, 2, ... n, ... 2, 1 cascading cards, each centred on one line, so that
        // their ends draw a diamond: no chain is longer than the middle column.
        int n = 3;
        while ((n + 1) * (n + 1) <= hi && n < 5) {
            ++n;
        }
        const double dx = rng.range(kRowStep, std::min(86.0, 780.0 / (2 * n - 2)));
        const double dy = rng.range(34, std::min(50.0, 262.0 / (n - 1)));
        Shape s;
        for (int c = 0; c < 2 * n - 1; ++c) {
            const int cards = c < n ? c + 1 : 2 * n - 1 - c;
            for (int j = 0; j < cards; ++j) {
                s.push_back({(c - (n - 1)) * dx, (j - (cards - 1) / 2.0) * dy, 0});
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
Shape mixed(Rng& rng, int /*lo*/, int hi, int variant) {
    Shape side;
    switch (variant / 3) {
        case 0: {
            // One draw a statement, so that every compiler draws in the same order.
            const double stepDeg = rng.range(8, 12);
            const double radius = rng.range(120, 170);
            const int cards = rng.irange(4, 6);
            // Beside a fan the side fans open wider and lay their ends first, so that neither
            // side is one long chain.
            side = variant == 2 ? fan(cards, radius, stepDeg * 1.6, 2)
                                : fan(cards, radius, stepDeg, 0);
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
    switch (variant % 3) {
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
            centre = fan(cards, radius, variant == 2 ? stepDeg * 1.4 : stepDeg, 2);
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

using Family = Shape (*)(Rng&, int, int, int);
struct FamilyEntry {
    const char* name;
    Family build;
};
constexpr std::array<FamilyEntry, 8> kFamilies = {{
    {"peaks", peaks},
    {"pyramid", pyramid},
    {"wall", wall},
    {"arcs", arcs},
    {"fans", fans},
    {"columns", columns},
    {"diamond", diamond},
    {"mixed", mixed},
}};

// A sub-shape: one family with one of its variants fixed. Levels are spread over these, so
// that no layout comes back too often.
struct SubShape {
    const char* name;
    size_t family;
    int variant;
    bool early;  // simple enough for the first levels
};
constexpr std::array<SubShape, 46> kSubShapes = {{
    {"peaks-2", 0, 0, true},
    {"peaks-2-base", 0, 1, true},
    {"peaks-3", 0, 2, true},
    {"peaks-3-base", 0, 3, true},
    {"peaks-4", 0, 4, true},
    {"peaks-4-base", 0, 5, true},
    {"peaks-5", 0, 6, false},
    {"peaks-5-base", 0, 7, false},
    {"pyramid", 1, 0, true},
    {"pyramid-inverted", 1, 1, true},
    {"pyramid-twin", 1, 2, true},
    {"wall-rows", 2, 0, true},
    {"wall-bricks", 2, 1, true},
    {"wall-rows-layered", 2, 2, false},
    {"wall-bricks-layered", 2, 3, false},
    {"wall-tilted", 2, 4, false},
    {"rainbow-2", 3, 0, false},
    {"rainbow-3", 3, 1, false},
    {"rainbow-4", 3, 2, false},
    {"smile-2", 3, 3, false},
    {"smile-3", 3, 4, false},
    {"smile-4", 3, 5, false},
    {"waves-2", 3, 6, false},
    {"waves-3", 3, 7, false},
    {"fans-alternating", 4, 0, false},
    {"fans-reversed", 4, 1, false},
    {"fans-inward", 4, 2, false},
    {"fans-alternating-row", 4, 3, false},
    {"fans-reversed-row", 4, 4, false},
    {"fans-inward-row", 4, 5, false},
    {"columns-rising", 5, 0, true},
    {"columns-valley", 5, 1, true},
    {"columns-mountain", 5, 2, true},
    {"columns-uneven", 5, 3, false},
    {"columns-falling", 5, 4, true},
    {"diamond", 6, 0, false},
    {"oval-ring", 6, 1, false},
    {"mixed-fans-arc", 7, 0, false},
    {"mixed-fans-pyramid", 7, 1, false},
    {"mixed-fans-fan", 7, 2, false},
    {"mixed-pyramids-arc", 7, 3, false},
    {"mixed-pyramids-pyramid", 7, 4, false},
    {"mixed-pyramids-fan", 7, 5, false},
    {"mixed-cascades-arc", 7, 6, false},
    {"mixed-cascades-pyramid", 7, 7, false},
    {"mixed-cascades-fan", 7, 8, false},
}};

// The most levels of any 20 in a row that share one sub-shape.
constexpr int kShapeWindow = 20;
constexpr int kShapeRepeats = 3;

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

const SubShape& layoutShape(int number);

// The longest chain of cards that must leave in one order: each lies on the one before it.
int longestChain(const Level& level) {
    const auto covers = coveredBy(level);
    std::vector<int> chain(level.cards.size(), 1);
    int longest = 0;
    for (size_t i = level.cards.size(); i-- > 0;) {
        for (const int j : covers[i]) {
            chain[i] = std::max(chain[i], chain[static_cast<size_t>(j)] + 1);
        }
        longest = std::max(longest, chain[i]);
    }
    return longest;
}

bool isIntro(int number) {
    for (Obstacle o : {Obstacle::Ice, Obstacle::Ivy, Obstacle::Rocks, Obstacle::Rice}) {
        if (number == introLevel(o)) {
            return true;
        }
    }
    return false;
}

// Whether level `number` is one of the levels that bring in an obstacle alone.
bool isAloneWithNew(int number) {
    for (Obstacle o : {Obstacle::Ice, Obstacle::Ivy, Obstacle::Rocks, Obstacle::Rice}) {
        if (number >= introLevel(o) && number < introLevel(o) + 3) {
            return true;
        }
    }
    return false;
}

// The card count range of a level, before the generator eases it.
std::pair<int, int> plannedRange(int number) {
    auto [lo, hi] = cardRange(number);
    if (isIntro(number)) {
        // A gentle first meeting with a new obstacle: a small table.
        hi = std::min(hi, 28);
        lo = std::min(lo, hi - 4);
    }
    return {lo, hi};
}

// Candidate `attempt` of level `number` at easing `ease` (each easing step lays two cards
// fewer): its table with the obstacles and a deck of the longest length, or nothing when the
// draw breaks a rule. Every candidate has a generator of its own, so that any one can be made
// again alone.
std::optional<Level> candidate(int number, const SubShape& sub, int attempt, int ease) {
    Rng rng(seedOf(number, 0x1E7E1ull + static_cast<uint64_t>(attempt) * 0x10001ull +
                               static_cast<uint64_t>(ease + 16) * 0x100000000ull));
    const double d = difficulty(number);
    const auto [plannedLo, plannedHi] = plannedRange(number);
    const bool intro = isIntro(number);
    const int minOpen = number <= 100 ? 3 : 2;
    const int hi = std::clamp(plannedHi - 2 * ease, kMinCards + 4, kMaxCards);
    const int lo = std::clamp(plannedLo - 2 * ease, kMinCards, hi);
    Shape s = kFamilies[sub.family].build(rng, lo, hi, sub.variant);
    const int target = rng.irange(lo, hi);
    if (s.empty() || static_cast<int>(s.size()) > hi || static_cast<int>(s.size()) < target * 0.6) {
        return std::nullopt;
    }
    if (static_cast<int>(s.size()) < target) {
        addPiles(s, target - static_cast<int>(s.size()), rng);
    }
    if (!place(s, rng)) {
        return std::nullopt;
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
        return std::nullopt;
    }
    // Easing lightens the obstacles too: on a small table they would lock most of it.
    const double weight = ease > 0 ? d * std::max(0.3, 1 - ease / 10.0) : d;
    const Plan plan = planFor(number, weight, rng, static_cast<int>(level.cards.size()));
    const std::vector<LevelCard> drawn = level.cards;
    if (!applyObstacles(level, plan, rng, minOpen, intro)) {
        return std::nullopt;
    }
    keepPoolPositionsApart(level, drawn);
    // Past the first half of the attempts a sub-shape that keeps failing may chain deeper.
    if (longestChain(level) > chainLimit(number) + (attempt >= 750 ? 2 : 0)) {
        return std::nullopt;
    }
    for (int k = 0; k < kMaxDeck; ++k) {
        level.deck.push_back(bag.take());
    }
    if (!checkLevel(level).empty()) {
        return std::nullopt;
    }
    return level;
}

// Whether the sub-shape can make level `number`: one of its first candidates keeps every rule.
bool canMake(int number, const SubShape& sub) {
    for (int k = 0; k < 40; ++k) {
        // Half of the tries as the search's late attempts, which allow a deeper chain.
        if (candidate(number, sub, k < 20 ? k : 730 + k, 0)) {
            return true;
        }
    }
    return false;
}

// The sub-shape of every level, chosen in level order: from a shuffled list of the level's
// own, the first that no more than two of the 19 levels before it use, of another family than
// the level before and able to make the level's count.
const std::vector<size_t>& shapePlan() {
    static const std::vector<size_t> plan = [] {
        std::vector<size_t> out;
        for (int number = 1; number <= kLevelCount; ++number) {
            Rng rng(seedOf(number, 0x5AB5AA7Eull));
            std::vector<size_t> order;
            for (size_t i = 0; i < kSubShapes.size(); ++i) {
                if (number > 10 || kSubShapes[i].early) {
                    order.push_back(i);
                }
            }
            rng.shuffle(order);
            auto recent = [&](size_t sub) {
                int n = 0;
                for (size_t k = out.size() >= kShapeWindow - 1 ? out.size() - (kShapeWindow - 1)
                                                               : 0;
                     k < out.size(); ++k) {
                    n += out[k] == sub ? 1 : 0;
                }
                return n;
            };
            size_t pick = kSubShapes.size();
            for (int pass = 0; pass < 2 && pick == kSubShapes.size(); ++pass) {
                for (const size_t sub : order) {
                    const bool sameFamily =
                        !out.empty() && kSubShapes[out.back()].family == kSubShapes[sub].family;
                    if (recent(sub) < kShapeRepeats && (pass == 1 || !sameFamily) &&
                        canMake(number, kSubShapes[sub])) {
                        pick = sub;
                        break;
                    }
                }
            }
            out.push_back(pick < kSubShapes.size() ? pick : order.front());
        }
        return out;
    }();
    return plan;
}

// The pinned choices of the search, by level number (the first entry stands for none); a
// table without every level makes every level search.
constexpr LevelTuning kTuning[] = {
    {0, 0, 0, -1},
#include "tools/assetgen/levels/LevelTuning.inc"
};

bool pinned() {
    return std::size(kTuning) == static_cast<size_t>(kLevelCount) + 1;
}

// The sub-shape of a level: the pinned one, else the plan's.
const SubShape& layoutShape(int number) {
    if (pinned()) {
        const int shape = kTuning[number].shape;
        if (shape >= 0 && static_cast<size_t>(shape) < kSubShapes.size()) {
            return kSubShapes[static_cast<size_t>(shape)];
        }
    }
    return kSubShapes[shapePlan()[static_cast<size_t>(number - 1)]];
}

// The trial deals the generator rates a candidate on, at clocks of their own (the rating of
// the pack deals at others), so that what the generator tunes is measured afresh.
//
// The pool shuffle is seeded with the clock, and the C library's generator takes its seed in
// linearly: every state word of clock t + 1 is that of t plus a fixed step (modulo a prime),
// and every draw a sum of state words, so the draws of consecutive clocks move by nearly
// fixed steps and their shuffles are alike. A rating over consecutive clocks samples the
// shuffles differently from clocks spaced far apart, so the trial deals come in runs of
// consecutive clocks too, at several bases.
//
// The greedy player costs little, so it plays many trial deals: a rating of 1,000 shuffles
// tells a level's rate within about 1.5 points, and the level must lie nearer the curve than
// that for the rating to find it within 5 points.
constexpr DealClocks kTrialClocks{1500000000, 1000003, 40};
constexpr int kGreedyTrials = 4000;
// Perfect play may fail on this many of the first trial deals, which it plays.
constexpr int kPerfectTrials = 80;
constexpr int kAllowedLosses = 1;
// The solver's budget for one trial deal: a deal it cannot settle counts as lost.
constexpr std::uint64_t kTrialNodes = 200000;
// How far the trial greedy rate may lie from the curve, in points.
constexpr double kGreedySlack = 1.5;

// The check on fresh deals. The greedy player over many deals spread over runs, and over
// single runs of consecutive clocks at starts of their own (none of them the rating's).
constexpr int kFreshGreedyDeals = 4000;
constexpr double kFreshGreedySlack = 0.02;
constexpr std::array<long long, 3> kFreshRuns = {1900000000, 2000000000, 2100000000};
constexpr int kFreshRunDeals = 1000;
constexpr double kFreshRunSlack = 0.045;
// Perfect play must end with a star on 95 % of deals. It plays fresh deals in steps: after
// each step's deals it passes with at most the step's losses, and gives up past one in ten.
// 3 lost of 200 passes a level only when it lies well above the aim; 35 of 1,000 (96.5 %)
// leaves a margin of two standard errors over 95 %.
constexpr double kStarAim = 0.95;
constexpr std::array<std::pair<int, int>, 2> kFreshStarSteps = {{{200, 3}, {1000, 35}}};
constexpr double kFreshStarGiveUp = 0.1;
// Enough states to settle nearly every deal; one still unsettled counts as lost.
constexpr std::uint64_t kFreshNodes = 200000;

// The trial deals of a level whose deck holds the longest deck the level may get: every
// shorter deck deals the same with its deck cut short. The greedy player's stars on every
// deck length are counted over all of them, and the first few are kept for perfect play.
struct Trials {
    std::array<int, kMaxDeck + 1> wins{};
    std::vector<solver::Deal> deals;
};
Trials trialDeals(int number, const Level& level) {
    const solver::LevelDealer dealer(number - 1, toJson(level));
    Trials t;
    for (int k = 0; k < kGreedyTrials; ++k) {
        solver::Deal deal = dealer.deal(kTrialClocks.at(k));
        const std::vector<int> left = solver::greedyLeftByDeck(deal);
        for (int len = kMinDeck; len <= kMaxDeck; ++len) {
            t.wins[static_cast<size_t>(len)] +=
                solver::starsFor(left[static_cast<size_t>(len)]) > 0;
        }
        if (k < kPerfectTrials) {
            t.deals.push_back(std::move(deal));
        }
    }
    return t;
}

// Whether perfect play ends `deal` with a star: a greedy star is one, else the solver is asked,
// and a deal it cannot settle within `o`'s limit counts as lost.
bool starOn(const solver::Deal& deal, const solver::Options& o) {
    if (solver::starsFor(solver::playGreedy(deal).cardsLeft) > 0) {
        return true;
    }
    const solver::Result r = solver::solve(deal, o);
    return r.known && r.stars > 0;
}

solver::Options starOptions(std::uint64_t nodeLimit) {
    solver::Options o;
    o.bestScore = false;
    o.goal = 2;
    o.nodeLimit = nodeLimit;
    return o;
}

// The greedy player's rate of a star on deals `from` to `to` of `clocks`.
double greedyRate(const solver::LevelDealer& dealer, const DealClocks& clocks, int from, int to) {
    int wins = 0;
    for (int k = from; k < to; ++k) {
        wins += solver::starsFor(solver::playGreedy(dealer.deal(clocks.at(k))).cardsLeft) > 0;
    }
    return double(wins) / std::max(1, to - from);
}

// How many of the trial deals perfect play fails to end with a star, stopping past `most`.
int perfectLosses(const std::vector<solver::Deal>& deals, int deck, int most) {
    const solver::Options o = starOptions(kTrialNodes);
    int lost = 0;
    for (size_t k = 0; k < deals.size() && k < static_cast<size_t>(kPerfectTrials) && lost <= most;
         ++k) {
        solver::Deal d = deals[k];
        d.deck.resize(static_cast<size_t>(deck));
        lost += starOn(d, o) ? 0 : 1;
    }
    return lost;
}

// The deck length a candidate (its deck at the longest) gets from its trial deals: the length
// nearest the curve, among equals the shortest above it or the longest below it, or a card or
// two longer where that saves perfect play while the greedy rate still fits. The candidate's
// deck is cut to it.
struct DeckChoice {
    int deck = kMinDeck;
    double rate = 0;
    double miss = 0;
    int losses = 0;
    bool nearCurve = false;
};
DeckChoice chooseDeck(int number, Level& level, double aim) {
    const Trials trials = trialDeals(number, level);
    const std::vector<solver::Deal>& deals = trials.deals;
    const std::array<int, kMaxDeck + 1>& wins = trials.wins;
    DeckChoice c;
    c.miss = std::numeric_limits<double>::max();
    for (int len = kMinDeck; len <= kMaxDeck; ++len) {
        const double r = double(wins[static_cast<size_t>(len)]) / kGreedyTrials;
        if (std::fabs(r - aim) < c.miss || (std::fabs(r - aim) == c.miss && r < aim)) {
            c.miss = std::fabs(r - aim);
            c.rate = r;
            c.deck = len;
        }
    }
    const std::vector<int> fullDeck = level.deck;
    c.nearCurve = c.miss * 100 <= kGreedySlack;
    // Perfect play is tried only where the greedy rate fits, since the solver costs most.
    c.losses = c.nearCurve ? perfectLosses(deals, c.deck, kAllowedLosses) : kPerfectTrials;
    for (int more = c.deck + 1; c.losses > kAllowedLosses && more <= kMaxDeck; ++more) {
        const double r = double(wins[static_cast<size_t>(more)]) / kGreedyTrials;
        if (std::fabs(r - aim) * 100 > kGreedySlack) {
            break;
        }
        const int l = perfectLosses(deals, more, kAllowedLosses);
        if (l <= kAllowedLosses) {
            c.losses = l;
            c.deck = more;
            c.miss = std::fabs(r - aim);
            c.rate = r;
        }
    }
    level.deck.assign(fullDeck.begin(), fullDeck.begin() + c.deck);
    return c;
}

}  // namespace

double greedyTarget(int number) {
    // The curve's knots: level and greedy win rate in percent; straight between them.
    static constexpr std::array<std::pair<int, double>, 8> kKnots = {
        {{1, 90}, {20, 84}, {50, 78}, {100, 72}, {200, 65}, {400, 58}, {600, 53}, {900, 48}}};
    // Within each page of ten: an easier first level, a slow fall, a hard gold-locked tenth.
    static constexpr std::array<double, 10> kPage = {8, 3, 2, 1, 0, -1, -2, -3, -4, -8};
    double base = kKnots.back().second;
    for (size_t i = 0; i + 1 < kKnots.size(); ++i) {
        const auto [n0, v0] = kKnots[i];
        const auto [n1, v1] = kKnots[i + 1];
        if (number >= n0 && number <= n1) {
            base = v0 + (v1 - v0) * (number - n0) / double(n1 - n0);
            break;
        }
    }
    double t = base + kPage[static_cast<size_t>((number - 1) % 10)];
    if (isAloneWithNew(number)) {
        t = std::max(t, 70.0);  // a new obstacle is met where the player wins easily
    }
    return std::clamp(t, 5.0, 95.0) / 100;
}

std::string layoutOf(int number) {
    return layoutShape(number).name;
}

std::vector<std::string> layoutNames() {
    std::vector<std::string> names;
    for (const SubShape& s : kSubShapes) {
        names.emplace_back(s.name);
    }
    return names;
}

std::vector<LevelCard> makeLayout(const std::string& name, uint64_t seed, int lo, int hi) {
    lo = std::clamp(lo, kMinCards, kMaxCards);
    hi = std::clamp(hi, lo, kMaxCards);
    for (const SubShape& sub : kSubShapes) {
        if (name != sub.name) {
            continue;
        }
        Rng rng(seed);
        for (int attempt = 0; attempt < 200; ++attempt) {
            Shape s = kFamilies[sub.family].build(rng, lo, hi, sub.variant);
            const int target = rng.irange(lo, hi);
            const int size = static_cast<int>(s.size());
            if (s.empty() || size > hi || size < lo * 0.6) {
                continue;
            }
            // Piles make up at most two cards in five, so that the shape still shows.
            const int want = std::min(target, std::max(lo, static_cast<int>(size / 0.6)));
            if (size < want) {
                addPiles(s, want - size, rng);
            }
            if (!place(s, rng)) {
                continue;
            }
            std::vector<LevelCard> cards;
            for (const Slot& p : s) {
                LevelCard c;
                c.x = static_cast<int>(std::lround(p.x));
                c.y = static_cast<int>(std::lround(p.y));
                c.r = static_cast<int>(std::lround(p.r));
                c.id = 0;
                cards.push_back(c);
            }
            return cards;
        }
    }
    return {};
}

int chainLimit(int number) {
    return 6 + static_cast<int>(std::lround(3 * difficulty(number)));
}

int chainOf(const Level& level) {
    return longestChain(level);
}

namespace {}  // namespace

int plannedShape(int number) {
    return static_cast<int>(shapePlan()[static_cast<size_t>(number - 1)]);
}

bool shapeFits(const std::vector<int>& shapes, int number, int shape) {
    if (shape < 0 || static_cast<size_t>(shape) >= kSubShapes.size() ||
        (number <= 10 && !kSubShapes[static_cast<size_t>(shape)].early)) {
        return false;
    }
    const int n = static_cast<int>(shapes.size());
    for (int start = std::max(1, number - kShapeWindow + 1);
         start <= std::min(number, n - kShapeWindow + 1); ++start) {
        int uses = 0;
        for (int k = start; k < start + kShapeWindow; ++k) {
            uses += (k == number ? shape : shapes[static_cast<size_t>(k - 1)]) == shape ? 1 : 0;
        }
        if (uses > kShapeRepeats) {
            return false;
        }
    }
    return true;
}

TunedLevel tuneLevel(int number, int shape, const std::function<bool(const Level&)>& accept) {
    const SubShape& sub = shape >= 0 && static_cast<size_t>(shape) < kSubShapes.size()
                              ? kSubShapes[static_cast<size_t>(shape)]
                              : kSubShapes[shapePlan()[static_cast<size_t>(number - 1)]];
    const int shapeIndex = static_cast<int>(&sub - kSubShapes.data());
    const double aim = greedyTarget(number);
    // Candidates too hard for the curve make the next ones smaller, too easy ones larger.
    int ease = 0;
    // The best candidate so far, kept in case none meets every aim: the greedy rate near the
    // curve, then the fewest perfect losses, then the greedy rate nearest.
    TunedLevel best;
    std::tuple<bool, int, double> bestMiss{true, std::numeric_limits<int>::max(), 0};
    constexpr int kAttempts = 1500;
    constexpr int kRated = 60;
    int rated = 0;
    for (int attempt = 0; attempt < kAttempts && rated < kRated; ++attempt) {
        std::optional<Level> made = candidate(number, sub, attempt, ease);
        if (!made) {
            continue;
        }
        Level& level = *made;
        ++rated;
        const DeckChoice c = chooseDeck(number, level, aim);
        const int deck = c.deck, losses = c.losses;
        const double rate = c.rate, miss = c.miss;
        const bool nearCurve = c.nearCurve;
        const std::tuple<bool, int, double> score{!nearCurve, losses, miss};
        const LevelTuning tuning{attempt, ease, deck, shapeIndex};
        if (score < bestMiss) {
            bestMiss = score;
            best = {level, tuning, false, losses, miss};
        }
        if (nearCurve && losses <= kAllowedLosses) {
            if (!accept || accept(level)) {
                return {level, tuning, true, losses, miss};
            }
            continue;  // on the curve but turned down: the next candidate at the same easing
        }
        if (losses > kAllowedLosses || rate < aim) {
            // Far below the curve even with the longest deck: a much smaller table.
            ease = std::min(ease + (rate < aim - 0.15 ? 2 : 1), 10);
        } else {
            ease = std::max(ease - 1, -4);
        }
    }
    return best;
}

std::optional<TunedLevel> pinnedLevel(int number) {
    if (!pinned()) {
        return std::nullopt;
    }
    const LevelTuning& t = kTuning[number];
    std::optional<Level> level = candidate(number, layoutShape(number), t.attempt, t.ease);
    if (!level || t.deck < kMinDeck || t.deck > kMaxDeck) {
        return std::nullopt;
    }
    level->deck.resize(static_cast<size_t>(t.deck));
    LevelTuning tuning = t;
    tuning.shape = static_cast<int>(&layoutShape(number) - kSubShapes.data());
    return TunedLevel{*level, tuning, true, 0, 0};
}

TunedLevel retuneDeck(int number) {
    if (!pinned()) {
        return {};
    }
    const LevelTuning& t = kTuning[number];
    const SubShape& sub = layoutShape(number);
    std::optional<Level> level = candidate(number, sub, t.attempt, t.ease);
    if (!level) {
        return {};
    }
    const DeckChoice c = chooseDeck(number, *level, greedyTarget(number));
    const LevelTuning tuning{t.attempt, t.ease, c.deck, static_cast<int>(&sub - kSubShapes.data())};
    return {*level, tuning, c.nearCurve && c.losses <= kAllowedLosses, c.losses, c.miss};
}

DealRates rateOnDeals(int number, const std::string& text, const DealClocks& clocks, int deals,
                      std::uint64_t nodeLimit, int solved) {
    const solver::LevelDealer dealer(number - 1, text);
    const solver::Options o = starOptions(nodeLimit);
    solved = solved < 0 ? deals : std::min(solved, deals);
    int star = 0;
    for (int k = 0; k < solved; ++k) {
        star += starOn(dealer.deal(clocks.at(k)), o) ? 1 : 0;
    }
    return {greedyRate(dealer, clocks, 0, deals), solved > 0 ? double(star) / solved : 0.0};
}

bool holdsOnFreshDeals(int number, const Level& level, std::string* why) {
    auto miss = [&](const char* what, double rate, double aim) {
        if (why) {
            char line[96];
            std::snprintf(line, sizeof line, "%s %.1f %% on fresh deals, aim %.1f %%", what,
                          100 * rate, 100 * aim);
            *why = line;
        }
        return false;
    };
    // Clocks of their own, apart from the trial deals' and the whole-pack test's, and from
    // the rating's (1700000000 on). The greedy player is asked first, since it costs least.
    constexpr DealClocks kFresh{1600000000, 1000003, 40};
    const solver::LevelDealer dealer(number - 1, toJson(level));
    const double aim = greedyTarget(number);
    const double greedy = greedyRate(dealer, kFresh, 0, kFreshGreedyDeals);
    if (std::fabs(greedy - aim) > kFreshGreedySlack) {
        return miss("greedy", greedy, aim);
    }
    // A rating deals one run of consecutive clocks, whose shuffles are alike: on some levels
    // the greedy rate of such a run moves with its start by far more than chance makes it.
    // Runs at starts of their own must each lie well inside the curve's 5 points.
    for (const long long start : kFreshRuns) {
        const DealClocks run{start, 1, 1};
        const double r = greedyRate(dealer, run, 0, kFreshRunDeals);
        if (std::fabs(r - aim) > kFreshRunSlack) {
            return miss("greedy on one run", r, aim);
        }
    }
    // Perfect play, every deal settled: a level far above the aim is told on the first deals,
    // one near it on many, with a margin so that deals at a start never seen stay above it.
    const solver::Options o = starOptions(kFreshNodes);
    int lost = 0;
    int played = 0;
    for (const auto& [deals, mostLost] : kFreshStarSteps) {
        for (; played < deals; ++played) {
            lost += starOn(dealer.deal(kFresh.at(played)), o) ? 0 : 1;
        }
        if (lost <= mostLost) {
            return true;
        }
        if (lost > kFreshStarGiveUp * deals) {
            break;
        }
    }
    return miss("perfect play's star", 1 - double(lost) / played, kStarAim);
}

bool nearCurveOnRun(int number, const Level& level, long long start, double slack,
                    std::string* why) {
    const solver::LevelDealer dealer(number - 1, toJson(level));
    const double aim = greedyTarget(number);
    const double r = greedyRate(dealer, DealClocks{start, 1, 1}, 0, kFreshRunDeals);
    if (std::fabs(r - aim) <= slack) {
        return true;
    }
    if (why) {
        char line[96];
        std::snprintf(line, sizeof line, "greedy %.1f %% on the run from %lld, aim %.1f %%",
                      100 * r, start, 100 * aim);
        *why = line;
    }
    return false;
}

bool steadyOnRuns(int number, const Level& level, std::string* why) {
    // Starts of the trial deals, the fresh deals and the fresh runs, and one between; never
    // the rating's.
    static constexpr std::array<long long, 6> kSteadyRuns = {1500000000, 1600000000, 1800000000,
                                                             1900000000, 2000000000, 2100000000};
    constexpr double kSteadySlack = 0.03;
    return std::all_of(kSteadyRuns.begin(), kSteadyRuns.end(), [&](long long start) {
        return nearCurveOnRun(number, level, start, kSteadySlack, why);
    });
}

Level makeLevel(int number, std::string* family) {
    if (family) {
        *family = layoutOf(number);
    }
    if (pinned()) {
        const LevelTuning& t = kTuning[number];
        if (std::optional<Level> level =
                candidate(number, layoutShape(number), t.attempt, t.ease)) {
            level->deck.resize(static_cast<size_t>(std::clamp(t.deck, kMinDeck, kMaxDeck)));
            return *level;
        }
    }
    return tuneLevel(number).level;
}

Level makeLevelFromSeed(int number, uint64_t seed, std::string* family) {
    const LevelTuning t = pinned() ? kTuning[number] : LevelTuning{};
    // Candidates far past the search's own, numbered from the seed.
    const int base = 100000 + static_cast<int>(seed % 100000) * 200;
    for (size_t k = 0; k < kSubShapes.size(); ++k) {
        const SubShape& sub = kSubShapes[(seed + k) % kSubShapes.size()];
        if (number <= 10 && !sub.early) {
            continue;
        }
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (std::optional<Level> level = candidate(number, sub, base + attempt, t.ease)) {
                level->deck.resize(static_cast<size_t>(std::clamp(t.deck, kMinDeck, kMaxDeck)));
                if (family) {
                    *family = sub.name;
                }
                return *level;
            }
        }
    }
    return {};
}

std::string tuningText(const std::vector<LevelTuning>& tunings) {
    std::string out =
        "// Made by `assetgen --tune-levels`: for each level the candidate, the easing, the deck "
        "length\n// and the sub-shape the generator's search chose. Run it again after changing "
        "the\n// generator.\n";
    for (const LevelTuning& t : tunings) {
        char line[64];
        std::snprintf(line, sizeof line, "{%d, %d, %d, %d},\n", t.attempt, t.ease, t.deck, t.shape);
        out += line;
    }
    return out;
}

}  // namespace assetgen::levels
