// Integer rectangle with inclusive corners, shared by canvas clipping, the frame scissor and
// the Rect script class.
#pragma once

#include <algorithm>

namespace tovrak {

// An integer point: a corner or position of the drawing functions.
struct Vertex {
    int x = 0;
    int y = 0;
};

struct Rect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    friend bool operator==(const Rect &, const Rect &) = default;
};

// Builds the rectangle scripts describe by position and size; nothing checks the size.
inline Rect RectFromSize(int x, int y, int width, int height) {
    return Rect{x, y, static_cast<int>(static_cast<long long>(x) + width - 1),
                static_cast<int>(static_cast<long long>(y) + height - 1)};
}

inline bool isValid(const Rect &r) {
    return r.x1 <= r.x2 && r.y1 <= r.y2;
}

// Strict test: rectangles that only share an edge row or column do not intersect.
inline bool intersects(const Rect &a, const Rect &b) {
    return a.x1 < b.x2 && a.x2 > b.x1 && a.y1 < b.y2 && a.y2 > b.y1;
}

// The all-zero rectangle stands for "no intersection"; touching counts as overlap.
inline Rect getIntersection(const Rect &a, const Rect &b) {
    if (!isValid(a) || !isValid(b)) return Rect{};
    if (a.x1 > b.x2 || a.y1 > b.y2 || a.x2 < b.x1 || a.y2 < b.y1) return Rect{};
    return Rect{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2),
                std::min(a.y2, b.y2)};
}

// The inner rectangle's own validity is not checked.
inline bool containsRect(const Rect &outer, const Rect &inner) {
    return inner.x1 >= outer.x1 && inner.x1 <= outer.x2 && inner.x2 >= outer.x1 &&
           inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y1 <= outer.y2 &&
           inner.y2 >= outer.y1 && inner.y2 <= outer.y2;
}

inline bool containsPoint(const Rect &r, int x, int y) {
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

} // namespace tovrak
