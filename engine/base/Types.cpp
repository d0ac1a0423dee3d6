/*
 * Holds the longer rectangle and matrix calculations declared in Types.h. The rectangle methods
 * work on minimum and maximum edges and turn them back into an origin and a size at the end.
 */
#include "engine/base/Types.h"

#include <algorithm>

namespace mf {

Rect Rect::intersection(const Rect& r) const {
    const float x0 = std::max(minX(), r.minX()), x1 = std::min(maxX(), r.maxX());
    const float y0 = std::max(minY(), r.minY()), y1 = std::min(maxY(), r.maxY());
    // For x ranges 0 to 10 and 20 to 30, x1 - x0 is 10 - 20, so the width is clamped to 0.
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// A rectangle of no size still counts as a point: a default Rect joined with (5, 5, 2, 2) gives
// (0, 0, 7, 7).
Rect Rect::unionWithRect(const Rect& r) const {
    const float x0 = std::min(minX(), r.minX()), x1 = std::max(maxX(), r.maxX());
    const float y0 = std::min(minY(), r.minY()), y1 = std::max(maxY(), r.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Mat4::transformRect(const Rect& r) const {
    const Vec2 corners[4] = {
        transformPoint(Vec2(r.minX(), r.minY())), transformPoint(Vec2(r.maxX(), r.minY())),
        transformPoint(Vec2(r.minX(), r.maxY())), transformPoint(Vec2(r.maxX(), r.maxY()))};
    // Starts from a real corner, not from 0, so the bounds don't take in the origin by mistake.
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Mat4 Mat4::inverse() const {
    // Invert the upper 3x3 by cofactors, then the translation.
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // A zero scale on any axis ends here, and the caller can't tell the identity it gets from a
    // real inverse.
    if (std::fabs(det) < 1e-12f) {
        return Mat4{};
    }
    const float inv = 1.0f / det;
    Mat4 r;
    r.m[0] = A * inv;
    r.m[1] = B * inv;
    r.m[2] = C * inv;
    r.m[4] = -(b * i - c * h) * inv;
    r.m[5] = (a * i - c * g) * inv;
    r.m[6] = -(a * h - b * g) * inv;
    r.m[8] = (b * f - c * e) * inv;
    r.m[9] = -(a * f - c * d) * inv;
    r.m[10] = (a * e - b * d) * inv;
    const float tx = m[12], ty = m[13], tz = m[14];
    // Undoes the move in the inverted axes: scale 2 with a move of 10 gives scale 0.5 and a move
    // of -5.
    r.m[12] = -(r.m[0] * tx + r.m[4] * ty + r.m[8] * tz);
    r.m[13] = -(r.m[1] * tx + r.m[5] * ty + r.m[9] * tz);
    r.m[14] = -(r.m[2] * tx + r.m[6] * ty + r.m[10] * tz);
    return r;
}

}  // namespace mf
