/*
 * Does the arithmetic for positions, boxes, colours and transforms on plain values that own
 * nothing and are copied freely. Rect is made of a Vec2 and a Size, and Mat4 maps points and,
 * through them, whole rectangles. Default geometry is zero, default colours are opaque white and a
 * default matrix is the identity. The comparisons are exact, with no tolerance for rounding.
 */
#pragma once

#include <cmath>
#include <cstdint>

// Small value types shared by the whole engine: points, sizes, rectangles, colours and the 4x4
// transform used for node transforms (2D with an optional 3D turn, drawn orthographically).
namespace mf {

struct Vec2 {
    float x = 0;
    float y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2& o) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
};

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3& o) const = default;
};

struct Size {
    float width = 0;
    float height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const = default;
};

// The origin is the corner with the smallest x and y as long as the size is not negative. Sizes
// are not checked; with a negative one containsPoint() is false for every point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float minX() const { return origin.x; }
    float maxX() const { return origin.x + size.width; }
    float minY() const { return origin.y; }
    float maxY() const { return origin.y + size.height; }
    // All four edges belong to the rectangle, so a point on the border shared by two neighbours is
    // in both.
    bool containsPoint(const Vec2& p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Touching is enough: (0, 0, 10, 10) and (10, 0, 5, 5) intersect, though their intersection()
    // has a width of 0.
    bool intersectsRect(const Rect& r) const {
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
    // The part both cover; a rectangle of no size when they do not overlap.
    Rect intersection(const Rect& r) const;
    // The smallest rectangle that holds both.
    Rect unionWithRect(const Rect& r) const;
    constexpr bool operator==(const Rect& o) const = default;
};

struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    constexpr bool operator==(const Color3B& o) const = default;
    // Only declared here, because Color3B is not a complete type until its closing brace; the
    // values follow below the struct.
    static const Color3B WHITE;
    static const Color3B BLACK;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    constexpr bool operator==(const Color4B& o) const = default;
};

struct Color4F {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    constexpr bool operator==(const Color4F& o) const = default;
};

enum class BlendMode { Alpha, Additive };

// Column-major 4x4 matrix; m[col * 4 + row].
struct Mat4 {
    // The identity, so the factories below set only the cells that differ from it. The translation
    // sits in m[12] to m[14].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return Mat4{}; }
    static Mat4 translation(float x, float y, float z = 0) {
        Mat4 r;
        r.m[12] = x;
        r.m[13] = y;
        r.m[14] = z;
        return r;
    }
    static Mat4 scaling(float x, float y, float z = 1) {
        Mat4 r;
        r.m[0] = x;
        r.m[5] = y;
        r.m[10] = z;
        return r;
    }
    // Rotations by an angle in radians, counter-clockwise about the axis when looking from its
    // positive end towards the origin.
    static Mat4 rotationX(float a) {
        // A quarter turn takes +y to +z.
        Mat4 r;
        const float c = std::cos(a), s = std::sin(a);
        r.m[5] = c;
        r.m[6] = s;
        r.m[9] = -s;
        r.m[10] = c;
        return r;
    }
    static Mat4 rotationY(float a) {
        // A quarter turn takes +z to +x, which is why the minus sign is in m[2] here, not in m[8].
        Mat4 r;
        const float c = std::cos(a), s = std::sin(a);
        r.m[0] = c;
        r.m[2] = -s;
        r.m[8] = s;
        r.m[10] = c;
        return r;
    }
    static Mat4 rotationZ(float a) {
        // A quarter turn takes +x to +y: (1, 0) becomes (0, 1).
        Mat4 r;
        const float c = std::cos(a), s = std::sin(a);
        r.m[0] = c;
        r.m[1] = s;
        r.m[4] = -s;
        r.m[5] = c;
        return r;
    }

    // The right-hand matrix acts on a point first, so the order matters: translation(10, 0) *
    // scaling(2, 2) takes x = 1 to 12, the reverse order takes it to 22.
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                float v = 0;
                for (int k = 0; k < 4; ++k) {
                    v += m[k * 4 + row] * o.m[c * 4 + k];
                }
                r.m[c * 4 + row] = v;
            }
        }
        return r;
    }
    // Leaves out the last row and any division by w, so the result is right only for affine
    // matrices.
    Vec3 transformPoint(const Vec3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Takes the point at z = 0 and drops the z that results, as an orthographic view does: after
    // rotationY by 60 degrees, (10, 0) lands at about (5, 0).
    Vec2 transformPoint(const Vec2& p) const {
        return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
    }
    // The axis-aligned bounds of a rectangle's four transformed corners.
    Rect transformRect(const Rect& r) const;
    // Inverse of an affine matrix (the last row is 0 0 0 1). Returns identity when singular.
    Mat4 inverse() const;
};

// Multiply degrees by this before calling the rotation factories, which take radians: 90 becomes
// about 1.5708.
constexpr float kDegToRad = 0.017453292519943295f;

}  // namespace mf
