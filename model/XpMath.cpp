#include "model/XpMath.h"

#include <cmath>

namespace {

// Degrees to radians as the card tests have always converted them (double precision).
constexpr double kDeg = 0.0174532925;

float cosDeg(double degrees) {
    return static_cast<float>(std::cos(degrees * kDeg));
}
float sinDeg(double degrees) {
    return static_cast<float>(std::sin(degrees * kDeg));
}

// The four corners of a rectangle projected on one axis, relative to `centre`, each truncated.
// `a` and `b` are the half extents already turned onto the axis.
struct Projection {
    int v[4];
    bool allAtMost(int limit) const {
        return v[0] <= limit && v[1] <= limit && v[2] <= limit && v[3] <= limit;
    }
    bool allAtLeast(int limit) const {
        return v[0] >= limit && v[1] >= limit && v[2] >= limit && v[3] >= limit;
    }
};

Projection project(float centre, float a, float b) {
    return {{static_cast<int>(centre + a + b), static_cast<int>(centre + a - b),
             static_cast<int>(centre - a + b), static_cast<int>(centre - a - b)}};
}

bool separates(const Projection& p, int half) {
    return p.allAtMost(-half) || p.allAtLeast(half);
}

}  // namespace

bool XpMath::RectCollision(const mf::Vec2& centreA, const mf::Vec2& centreB, int rotationA,
                           int rotationB, float width, float height, float reach) {
    if (std::fabs(centreA.x - centreB.x) > reach || std::fabs(centreA.y - centreB.y) > reach) {
        return false;
    }
    const int n = static_cast<int>(centreA.distance(centreB));
    if (static_cast<float>(n) < width) {
        return true;  // close centres always overlap
    }
    if (n >= static_cast<int>(reach)) {
        return false;
    }
    const float hw = width / 2;
    const float hh = height / 2;
    const int HW = static_cast<int>(hw);
    const int HH = static_cast<int>(hh);
    const float cb = cosDeg(rotationB);
    const float sb = sinDeg(rotationB);
    const float cr = cosDeg(rotationB - rotationA);
    const float sr = sinDeg(rotationB - rotationA);

    const float dx = centreA.x - centreB.x;
    const float dy = centreA.y - centreB.y;

    // Axes of B: A's corners projected on B's width and height.
    const float p = dx * cb - dy * sb;
    if (separates(project(p, hw * cr, hh * sr), HW)) {
        return false;
    }
    const float q = dx * sb + dy * cb;
    if (separates(project(q, hw * sr, hh * cr), HH)) {
        return false;
    }

    // Axes of A: B's corners projected on A's width and height.
    const float ca = cosDeg(rotationA);
    const float sa = sinDeg(rotationA);
    const float pa = -dx * ca + dy * sa;
    if (separates(project(pa, hw * cr, hh * sr), HW)) {
        return false;
    }
    const float qa = -dx * sa - dy * ca;
    return !separates(project(qa, hw * sr, hh * cr), HH);
}

bool XpMath::inRect(const mf::Vec2& centre, int rotation, const mf::Vec2& point, float width,
                    float height, float reach) {
    if (static_cast<int>(centre.distance(point)) >= static_cast<int>(reach)) {
        return false;
    }
    const float c = cosDeg(rotation);
    const float s = sinDeg(rotation);
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    // Turn the offset back by the card's clockwise rotation.
    const float u = c * dx - s * dy;
    const float v = s * dx + c * dy;
    return -width / 2 <= u && u <= width / 2 && -height / 2 <= v && v <= height / 2;
}
