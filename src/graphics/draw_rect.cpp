// Rectangles: one colour through the span kernels, four corner colours interpolated in 12-bit
// fixed point after clipping the corners to the scissor.
#include "graphics/blend.h"
#include "graphics/canvas.h"
#include "graphics/draw_util.h"
#include "graphics/span.h"

namespace tovrak {
namespace {

// One channel's left and right edges walking down the rows.
struct Edges {
    int64_t left[4], right[4], dLeft[4], dRight[4];
};

int channel(RGBA c, int i) {
    switch (i) {
    case 0: return c.red;
    case 1: return c.green;
    case 2: return c.blue;
    default: return c.alpha;
    }
}

} // namespace

void Canvas::drawRect(const Rect &rect, RGBA col1, RGBA col2, RGBA col3, RGBA col4) {
    if (!hasDrawableScissor()) return;
    if (rect.x1 > rect.x2 || rect.y1 > rect.y2) return;
    const Rect sc = scissor_;
    // Pixels x1..x2 by y1..y2 that lie inside the scissor are drawn: touching its first or last
    // row or column counts (the strict test of Rect.intersects would drop them).
    if (rect.x1 > sc.x2 || rect.x2 < sc.x1 || rect.y1 > sc.y2 || rect.y2 < sc.y1) return;
    const int mode = blendMode_;
    if (mode < 0 || mode >= kBlendModeCount) return;

    if (col1 == col2 && col1 == col3 && col1 == col4) {
        const Rect c = getIntersection(rect, sc);
        const span::FillFn fill = span::bestKernels().fill[mode];
        const size_t w = size_t(c.x2 - c.x1 + 1);
        for (int y = c.y1; y <= c.y2; ++y)
            fill(row(y) + c.x1, w, col1);
        return;
    }

    RGBA tl = col1, tr = col2, br = col3, bl = col4;
    int64_t x1 = rect.x1, y1 = rect.y1;
    int64_t w = int64_t(rect.x2) - rect.x1 + 1, h = int64_t(rect.y2) - rect.y1 + 1;
    // A clipped edge's two corners move toward the opposite ones by the part cut off.
    auto pull = [](RGBA &a, RGBA towardA, RGBA &b, RGBA towardB, float t) {
        a = draw::lerp(a, towardA, t);
        b = draw::lerp(b, towardB, t);
    };
    if (x1 < sc.x1) {
        pull(tl, tr, bl, br, float(sc.x1 - x1) / float(w));
        w -= sc.x1 - x1;
        x1 = sc.x1;
    }
    if (y1 < sc.y1) {
        pull(tl, bl, tr, br, float(sc.y1 - y1) / float(h));
        h -= sc.y1 - y1;
        y1 = sc.y1;
    }
    if (x1 + w - 1 > sc.x2) {
        pull(tr, tl, br, bl, float(x1 + w - 1 - sc.x2) / float(w));
        w = sc.x2 - x1 + 1;
    }
    if (y1 + h - 1 > sc.y2) {
        pull(bl, tl, br, tr, float(y1 + h - 1 - sc.y2) / float(h));
        h = sc.y2 - y1 + 1;
    }
    if (h <= 0 || w <= 0) return;

    Edges e;
    for (int i = 0; i < 4; ++i) {
        e.left[i] = int64_t(channel(tl, i)) * 4096;
        e.right[i] = int64_t(channel(tr, i)) * 4096;
        e.dLeft[i] = int64_t(channel(bl, i) - channel(tl, i)) * 4096 / h;
        e.dRight[i] = int64_t(channel(br, i) - channel(tr, i)) * 4096 / h;
    }
    blend::dispatch(mode, [&](auto op) {
        using Op = decltype(op);
        for (int64_t r = 0; r < h; ++r) {
            // Pixel k from v + k * step, not by accumulation (see ColourRamp); |k * step| stays
            // below |R - L| < 2^20, so 32 bits hold it.
            int32_t v[4], step[4];
            for (int i = 0; i < 4; ++i) {
                v[i] = int32_t(e.left[i]);
                step[i] = int32_t((e.right[i] - e.left[i]) / w);
            }
            RGBA *p = row(int(y1 + r)) + x1;
            const int32_t n = int32_t(w);
            for (int32_t k = 0; k < n; ++k)
                Op::apply(p[k], RGBA{uint8_t((v[0] + k * step[0]) >> 12),
                                     uint8_t((v[1] + k * step[1]) >> 12),
                                     uint8_t((v[2] + k * step[2]) >> 12),
                                     uint8_t((v[3] + k * step[3]) >> 12)});
            for (int i = 0; i < 4; ++i) {
                e.left[i] += e.dLeft[i];
                e.right[i] += e.dRight[i];
            }
        }
    });
}

} // namespace tovrak
