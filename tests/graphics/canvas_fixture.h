// Helpers for canvas tests: owning pointers, pixel access and "which pixels changed" sets.
#pragma once

#include "graphics/canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <utility>

namespace tovrak {

inline void PrintTo(const RGBA &c, std::ostream *os) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", c.red, c.green, c.blue, c.alpha);
    *os << text;
}

inline void PrintTo(const Rect &r, std::ostream *os) {
    *os << "(" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << ")";
}

} // namespace tovrak

namespace tovrak::test {

struct DropCanvas {
    void operator()(Canvas *c) const { c->drop(); }
};
using CanvasPtr = std::unique_ptr<Canvas, DropCanvas>;

inline CanvasPtr makeCanvas(int w, int h) {
    return CanvasPtr(Canvas::create(w, h));
}

inline CanvasPtr makeCanvas(int w, int h, RGBA background) {
    CanvasPtr c(Canvas::create(w, h));
    if (c) c->fill(background);
    return c;
}

inline RGBA &pixel(Canvas &c, int x, int y) {
    return c.getPixels()[size_t(y) * c.getWidth() + x];
}
inline RGBA pixel(const Canvas &c, int x, int y) {
    return c.getPixels()[size_t(y) * c.getWidth() + x];
}

using Point = std::pair<int, int>;
using PixelMap = std::map<Point, RGBA>;

// Every pixel that differs from background, keyed by (x, y).
inline PixelMap changedPixels(const Canvas &c, RGBA background) {
    PixelMap out;
    for (int y = 0; y < c.getHeight(); ++y)
        for (int x = 0; x < c.getWidth(); ++x)
            if (!(pixel(c, x, y) == background)) out[{x, y}] = pixel(c, x, y);
    return out;
}

// The same colour at every listed point.
template <typename Points> PixelMap allOf(const Points &points, RGBA colour) {
    PixelMap out;
    for (const Point &p : points)
        out[p] = colour;
    return out;
}

// The points of a filled block x1..x2, y1..y2.
inline PixelMap block(int x1, int y1, int x2, int y2, RGBA colour) {
    PixelMap out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            out[{x, y}] = colour;
    return out;
}

inline PixelMap merged(PixelMap a, const PixelMap &b) {
    for (const auto &[p, c] : b)
        a[p] = c;
    return a;
}

} // namespace tovrak::test
