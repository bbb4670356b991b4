// Circles of radius r centred on the corner point between pixels (x - 1, y - 1) and (x, y):
// filled, outlined, or filled with a radial gradient. All three walk the midpoint circle and
// paint each pixel at most once.
#include "graphics/blend.h"
#include "graphics/canvas.h"
#include "graphics/circle_walk.h"
#include "graphics/draw_util.h"
#include "graphics/span.h"

#include <algorithm>
#include <cmath>

namespace tovrak {
namespace {

using namespace circle;

// Coordinates are 64-bit here: centre plus or minus radius may leave the int range.
struct Target {
    RGBA *pixels;
    int64_t width;
    Rect sc;

    bool colVisible(int64_t x) const { return x >= sc.x1 && x <= sc.x2; }
    bool rowVisible(int64_t y) const { return y >= sc.y1 && y <= sc.y2; }
    // Unchecked: callers test colVisible and rowVisible first.
    RGBA &at(int64_t x, int64_t y) const { return pixels[y * width + x]; }

    template <typename Op> void plot(int64_t x, int64_t y, RGBA c) const {
        if (colVisible(x) && rowVisible(y)) Op::apply(at(x, y), c);
    }
};

void filledCircle(const Target &t, span::FillFn fill, int64_t x, int64_t y, int64_t r, RGBA c) {
    auto spanRow = [&](int64_t v, int64_t u1, int64_t u2) {
        if (!t.rowVisible(v)) return;
        // Both ends are inclusive. A span outside the scissor gives lo > hi, and that difference
        // must not reach the size_t count.
        const int64_t lo = std::max<int64_t>(u1, t.sc.x1), hi = std::min<int64_t>(u2, t.sc.x2);
        if (lo <= hi) fill(&t.at(lo, v), size_t(hi - lo + 1), c);
    };
    walkVisible(t.sc, y, r, [&](Walk &w) {
        int64_t &i = w.i, &j = w.j, &d = w.d;
        d += 2 * i + 3;
        spanRow(y - 1 - i, x - j, x + j - 1);
        spanRow(y + i, x - j, x + j - 1);
        // The rows at distance j are filled only when j is about to drop, as i is then at its
        // widest for them; filling them at each i would blend the same row repeatedly. When i + 1
        // equals j they are the two rows just drawn.
        if (d >= 0) {
            if (i + 1 != j) {
                spanRow(y - j, x - 1 - i, x + i);
                spanRow(y + j - 1, x - 1 - i, x + i);
            }
            d += 2 - 2 * j;
            --j;
        }
        ++i;
    });
}

template <typename Op>
void outlineCircle(const Target &t, int64_t x, int64_t y, int64_t r, RGBA c) {
    walkVisible(t.sc, y, r, [&](Walk &w) {
        int64_t &i = w.i, &j = w.j, &d = w.d;
        d += 2 * i + 3;
        t.plot<Op>(x - 1 - i, y - j, c);
        t.plot<Op>(x + i, y - j, c);
        t.plot<Op>(x - 1 - i, y + j - 1, c);
        t.plot<Op>(x + i, y + j - 1, c);
        // At i + 1 == j the octants meet on the diagonal: with x = y = 10, i = 2 and j = 3, both
        // (x - 1 - i, y - j) and (x - j, y - 1 - i) are (7, 7), which would be blended twice.
        if (i + 1 != j) {
            t.plot<Op>(x - j, y - 1 - i, c);
            t.plot<Op>(x + j - 1, y - 1 - i, c);
            t.plot<Op>(x - j, y + i, c);
            t.plot<Op>(x + j - 1, y + i, c);
        }
        if (d >= 0) {
            d += 2 - 2 * j;
            --j;
        }
        ++i;
    });
}

// The k values of column i of the gradient that can reach the scissor, merged and ordered.
// Skipping the others changes nothing drawn and bounds the work by the scissor, not r^2.
int visibleRuns(const Target &t, int64_t x, int64_t y, int64_t i, int64_t jTop, Interval out[4]) {
    Interval cand[4];
    int n = 0;
    const Rect &sc = t.sc;
    // Each interval is a scissor range solved for k: row y - k lies in sc.y1..sc.y2 when k lies in
    // y - sc.y2..y - sc.y1. A pair counts only if one of its two fixed lines is visible.
    if (t.colVisible(x + i - 1) || t.colVisible(x - i)) {
        cand[n++] = {y - sc.y2, y - sc.y1};         // rows y - k
        cand[n++] = {sc.y1 - y + 1, sc.y2 - y + 1}; // rows y + k - 1
    }
    if (t.rowVisible(y - i) || t.rowVisible(y + i - 1)) {
        cand[n++] = {sc.x1 - x + 1, sc.x2 - x + 1}; // columns x + k - 1
        cand[n++] = {x - sc.x2, x - sc.x1};         // columns x - k
    }
    int m = 0;
    for (int a = 0; a < n; ++a) {
        const Interval c{std::max(cand[a].lo, i), std::min(cand[a].hi, jTop)};
        if (c.lo <= c.hi) cand[m++] = c;
    }
    // At most four entries: an insertion sort by descending upper end.
    for (int a = 1; a < m; ++a)
        for (int b = a; b > 0 && cand[b].hi > cand[b - 1].hi; --b)
            std::swap(cand[b], cand[b - 1]);
    int runs = 0;
    for (int a = 0; a < m; ++a) {
        // Overlapping or touching intervals join, so that no k is visited twice. With y = 50 and
        // scissor rows 0..99 both row intervals are -49..50; for i = 1 and jTop = 30 they clip to
        // 1..30 and become one run.
        if (runs > 0 && cand[a].hi >= out[runs - 1].lo - 1)
            out[runs - 1].lo = std::min(out[runs - 1].lo, cand[a].lo);
        else
            out[runs++] = cand[a];
    }
    return runs;
}

uint8_t gradientChannel(uint8_t rim, uint8_t centre, float s) {
    // s = 0 gives rim and s = 1 gives centre. The difference is taken as int because it may be
    // negative: rim 0, centre 200 and s = 0.707 give 141.
    return static_cast<uint8_t>(draw::truncToInt(float(rim) - s * float(int(rim) - int(centre))));
}

template <typename Op>
void gradientCircle(const Target &t, int64_t x, int64_t y, int64_t r, RGBA centre, RGBA rim) {
    const GradientColumns columns(t.sc, x, y);
    const int64_t lastColumn = columns.last();
    const float fr = float(r);
    int64_t i = 1, jTop = r;
    while (i <= jTop && i <= lastColumn) {
        if (r >= kGradientJumpFrom) {
            const int64_t next = columns.next(i);
            if (next > i) {
                i = next;
                // A jump leaves the neighbouring column behind, so jTop is found afresh from r
                // instead of being stepped from its old value. The loop bounds are then tested
                // again, since i may have passed jTop.
                jTop = nearestTop(r, i);
                continue;
            }
        }
        Interval runs[4];
        const int n = visibleRuns(t, x, y, i, jTop, runs);
        for (int run = 0; run < n; ++run) {
            for (int64_t k = runs[run].hi; k >= runs[run].lo; --k) {
                float dist = std::sqrt(float(k * k + i * i));
                // A distance beyond r would make a and s negative and push the channels past the
                // rim colour. Halfway out s is about 0.707, so the colour stays nearer the
                // centre's than a linear blend would.
                if (dist > fr) dist = fr;
                const float a = (1.0f - dist / fr) * 1.5707963705062866f;
                const float s = std::sin(a);
                const RGBA c{gradientChannel(rim.red, centre.red, s),
                             gradientChannel(rim.green, centre.green, s),
                             gradientChannel(rim.blue, centre.blue, s),
                             gradientChannel(rim.alpha, centre.alpha, s)};
                t.plot<Op>(x + i - 1, y - k, c);
                t.plot<Op>(x - i, y - k, c);
                t.plot<Op>(x + i - 1, y + k - 1, c);
                t.plot<Op>(x - i, y + k - 1, c);
                // On the diagonal, where i == k, the mirrored four would be the same pixels again.
                if (i != k) {
                    t.plot<Op>(x + k - 1, y - i, c);
                    t.plot<Op>(x - k, y - i, c);
                    t.plot<Op>(x + k - 1, y + i - 1, c);
                    t.plot<Op>(x - k, y + i - 1, c);
                }
            }
        }
        ++i;
        jTop = stepTop(i, jTop, fr);
    }
}

} // namespace

void Canvas::drawCircle(int x, int y, int radius, bool fill, RGBA col1, RGBA col2) {
    if (!hasDrawableScissor()) return;
    const int mode = blendMode_;
    if (mode < 0 || mode >= kBlendModeCount) return;
    const Rect sc = scissor_;
    const int64_t cx = x, cy = y, r = radius;
    if (r <= 0) return;
    // The circle spans x - r to x + r - 1, so this test is one pixel generous on the right and
    // bottom; the clipping in the walks drops the excess.
    if (cx + r < sc.x1 || cx - r > sc.x2 || cy + r < sc.y1 || cy - r > sc.y2) return;
    const Target t{pixels_.get(), width_, sc};
    // Two different colours select the gradient whatever fill says; fill matters only when they
    // are equal.
    if (!(col1 == col2)) {
        blend::dispatch(mode,
                        [&](auto op) { gradientCircle<decltype(op)>(t, cx, cy, r, col1, col2); });
    } else if (fill) {
        filledCircle(t, span::bestKernels().fill[mode], cx, cy, r, col1);
    } else {
        blend::dispatch(mode, [&](auto op) { outlineCircle<decltype(op)>(t, cx, cy, r, col1); });
    }
}

} // namespace tovrak
