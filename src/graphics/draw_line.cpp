// Lines: one or two colours, clamped when axis-aligned, otherwise clipped (Liang-Barsky in
// floats) and drawn with Bresenham's loop.
#include "graphics/blend.h"
#include "graphics/canvas.h"
#include "graphics/draw_util.h"
#include "graphics/span.h"

#include <algorithm>
#include <cstdlib>

namespace tovrak {
namespace {

struct Segment {
    int x1, y1, x2, y2;
};

// Clips s to the scissor; false when nothing of it is left. t0 and t1 receive the parameters
// of the new ends along the unclipped segment.
bool clipSegment(Segment &s, const Rect &sc, float &t0, float &t1) {
    t0 = 0.0f;
    t1 = 1.0f;
    const float dx = float(int64_t(s.x2) - s.x1), dy = float(int64_t(s.y2) - s.y1);
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {float(int64_t(s.x1) - sc.x1), float(int64_t(sc.x2) - s.x1),
                        float(int64_t(s.y1) - sc.y1), float(int64_t(sc.y2) - s.y1)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] < 0.0f) {
            const float r = q[i] / p[i];
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else if (p[i] > 0.0f) {
            const float r = q[i] / p[i];
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
    }
    const Segment from = s;
    if (t1 < 1.0f) {
        s.x2 = draw::truncToInt(float(from.x1) + t1 * dx + 0.5f);
        s.y2 = draw::truncToInt(float(from.y1) + t1 * dy + 0.5f);
    }
    if (t0 > 0.0f) {
        s.x1 = draw::truncToInt(float(from.x1) + t0 * dx + 0.5f);
        s.y1 = draw::truncToInt(float(from.y1) + t0 * dy + 0.5f);
    }
    // Float rounding with huge coordinates could land a pixel off the scissor; the clamp is a
    // no-op otherwise and keeps every Bresenham pixel inside the box of the two ends.
    s.x1 = std::clamp(s.x1, sc.x1, sc.x2);
    s.x2 = std::clamp(s.x2, sc.x1, sc.x2);
    s.y1 = std::clamp(s.y1, sc.y1, sc.y2);
    s.y2 = std::clamp(s.y2, sc.y1, sc.y2);
    return true;
}

// The fraction of first..second at which v lies; 0 for a zero-length line.
float along(int first, int second, int v) {
    const int64_t len = int64_t(second) - first;
    return len == 0 ? 0.0f : float(int64_t(v) - first) / float(len);
}

// The colour source of the one-colour forms.
struct Constant {
    RGBA c;
    RGBA at(int64_t) const { return c; }
};

// count pixels from p, moving by stride after each. Offsets, not pointers, advance, so
// nothing points past the pixels after the last step.
template <typename Op, typename Colours>
void run(RGBA *p, ptrdiff_t stride, int64_t count, const Colours &colours) {
    ptrdiff_t off = 0;
    for (int64_t k = 0; k < count; ++k, off += stride)
        Op::apply(p[off], colours.at(k));
}

// Bresenham from p over major + 1 pixels; ties go to x, so the ends are both drawn.
template <typename Op, typename Colours>
void bresenham(RGBA *p, int major, int minor, ptrdiff_t majorStep, ptrdiff_t minorStep,
               const Colours &colours) {
    int err = major / 2;
    ptrdiff_t off = 0;
    for (int k = 0; k <= major; ++k) {
        Op::apply(p[off], colours.at(k));
        err += minor;
        if (err >= major) {
            err -= major;
            off += minorStep;
        }
        off += majorStep;
    }
}

} // namespace

void Canvas::drawLine(int x1, int y1, int x2, int y2, RGBA col1, RGBA col2) {
    if (!hasDrawableScissor()) return;
    const Rect sc = scissor_;
    if (x1 > sc.x2 && x2 > sc.x2) return;
    if (y1 > sc.y2 && y2 > sc.y2) return;
    if (x1 < sc.x1 && x2 < sc.x1) return;
    if (y1 < sc.y1 && y2 < sc.y1) return;
    const bool ramp = !(col1 == col2);
    const bool outside = !containsPoint(sc, x1, y1) || !containsPoint(sc, x2, y2);
    const span::FillFn *fills = span::bestKernels().fill;
    const int mode = blendMode_;

    blend::dispatch(mode, [&](auto op) {
        using Op = decltype(op);
        RGBA a = col1, b = col2;
        if (y1 == y2 || x1 == x2) {
            // Axis-aligned: clamp both ends, draw from the first toward the second.
            const bool horizontal = y1 == y2;
            const int first = horizontal ? x1 : y1, second = horizontal ? x2 : y2;
            const int lo = horizontal ? sc.x1 : sc.y1, hi = horizontal ? sc.x2 : sc.y2;
            const int s = std::clamp(first, lo, hi), e = std::clamp(second, lo, hi);
            const int64_t count = std::abs(int64_t(e) - s) + 1;
            RGBA *start = horizontal ? row(y1) + s : row(s) + x1;
            const ptrdiff_t unit = horizontal ? 1 : ptrdiff_t(width_);
            const ptrdiff_t stride = e >= s ? unit : -unit;
            if (!ramp) {
                // Each pixel is blended once with the same colour, so the order is free.
                if (horizontal)
                    fills[mode](row(y1) + std::min(s, e), size_t(count), a);
                else
                    run<Op>(start, stride, count, Constant{a});
                return;
            }
            if (outside) {
                a = draw::lerp(col1, col2, along(first, second, s));
                b = draw::lerp(col1, col2, along(first, second, e));
            }
            run<Op>(start, stride, count, draw::ColourRamp(a, b, count));
            return;
        }

        Segment seg{x1, y1, x2, y2};
        if (outside) {
            float t0, t1;
            if (!clipSegment(seg, sc, t0, t1)) return;
            if (ramp) {
                a = draw::lerp(col1, col2, t0);
                b = draw::lerp(col1, col2, t1);
            }
        }
        const int ax = std::abs(seg.x2 - seg.x1), ay = std::abs(seg.y2 - seg.y1);
        const ptrdiff_t sx = seg.x2 >= seg.x1 ? 1 : -1;
        const ptrdiff_t sy = seg.y2 >= seg.y1 ? ptrdiff_t(width_) : -ptrdiff_t(width_);
        RGBA *p = row(seg.y1) + seg.x1;
        const int major = std::max(ax, ay);
        const int minor = ax >= ay ? ay : ax;
        const ptrdiff_t majorStep = ax >= ay ? sx : sy, minorStep = ax >= ay ? sy : sx;
        if (ramp)
            bresenham<Op>(p, major, minor, majorStep, minorStep,
                          draw::ColourRamp(a, b, int64_t(major) + 1));
        else
            bresenham<Op>(p, major, minor, majorStep, minorStep, Constant{a});
    });
}

} // namespace tovrak
