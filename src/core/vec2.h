// Two-dimensional single-precision vector. Every intermediate is a float so that results match
// the 32-bit arithmetic scripts were written against.
#pragma once

#include <cmath>

namespace tovrak {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

// The single-precision constants the Math table also exports.
inline constexpr float kDegToRad = 0.01745328f;
inline constexpr float kRadToDeg = 57.295826f;

inline float getLength(const Vec2 &v) {
    const float squares = v.x * v.x + v.y * v.y;
    return std::sqrt(squares);
}

inline float getDotProduct(const Vec2 &a, const Vec2 &b) {
    return a.x * b.x + a.y * b.y;
}

// A zero vector becomes NaN in both components: there is no direction to keep.
inline void normalize(Vec2 &v) {
    const float length = getLength(v);
    v.x /= length;
    v.y /= length;
}

inline float getDistance(const Vec2 &a, const Vec2 &b) {
    return getLength(Vec2{a.x - b.x, a.y - b.y});
}

// Positive angles turn clockwise on screen, where y grows downwards.
inline void rotateBy(Vec2 &v, float degrees, const Vec2 &center) {
    const float r = degrees * kDegToRad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    const float dx = v.x - center.x;
    const float dy = v.y - center.y;
    const float rx = c * dx - s * dy;
    const float ry = s * dx + c * dy;
    v.x = center.x + rx;
    v.y = center.y + ry;
}

// Direction in degrees in [0, 360); the axes give exact values.
inline float getAngle(const Vec2 &v) {
    if (v.y == 0.0f) return v.x < 0.0f ? 180.0f : 0.0f;
    if (v.x == 0.0f) return v.y < 0.0f ? 270.0f : 90.0f;
    auto degrees = [](float ratio) {
        const float a = std::atan(ratio);
        return a * kRadToDeg;
    };
    if (v.x > 0.0f && v.y > 0.0f) return degrees(v.y / v.x);
    if (v.x < 0.0f && v.y > 0.0f) return 180.0f - degrees(v.y / -v.x);
    if (v.x < 0.0f) return 180.0f + degrees(v.y / v.x);
    return 360.0f - degrees(-v.y / v.x);
}

// The angle between the two directions taken as lines, 0 (parallel or opposite) to 90.
inline float getAngleWith(const Vec2 &a, const Vec2 &b) {
    const float dot = getDotProduct(a, b);
    if (dot == 0.0f) return 90.0f;
    const float product = (a.x * a.x + a.y * a.y) * (b.x * b.x + b.y * b.y);
    const float root = std::sqrt(product);
    float c = dot / root;
    c = std::fabs(c);
    const float sine = std::sqrt(1.0f - c * c);
    const float a2 = std::atan(sine / c);
    return a2 * kRadToDeg;
}

// d of this vector plus 1 - d of the other.
inline Vec2 getInterpolated(const Vec2 &v, const Vec2 &other, float d) {
    const float inverse = 1.0f - d;
    const float x1 = v.x * d, x2 = other.x * inverse;
    const float y1 = v.y * d, y2 = other.y * inverse;
    return Vec2{x1 + x2, y1 + y2};
}

// Becomes the point d of the way from b to a.
inline void interpolate(Vec2 &v, const Vec2 &a, const Vec2 &b, float d) {
    const float dx = (a.x - b.x) * d;
    const float dy = (a.y - b.y) * d;
    v = Vec2{b.x + dx, b.y + dy};
}

// Tests one coordinate only: x when the ends differ in x, else y.
inline bool isBetween(const Vec2 &p, const Vec2 &a, const Vec2 &b) {
    if (a.x != b.x) return (a.x <= p.x && p.x <= b.x) || (b.x <= p.x && p.x <= a.x);
    return (a.y <= p.y && p.y <= b.y) || (b.y <= p.y && p.y <= a.y);
}

} // namespace tovrak
