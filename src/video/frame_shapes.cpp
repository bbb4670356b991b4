// Frame circles and rectangle outlines. A circle walks the same midpoint circle as the canvas
// (graphics/draw_circle.cpp) and sends its spans as one-row quads and its single pixels as
// points, cut to the frame scissor first: the coordinates of a large circle leave the int
// range, and the scissor bounds the work.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/draw_util.h"
#include "video/frame.h"
#include "video/frame_submit.h"
#include "video/frame_transform.h"

namespace tovrak::video {

namespace {

struct Clip {
    Rect sc;
    bool col(int64_t x) const { return x >= sc.x1 && x <= sc.x2; }
    bool row(int64_t y) const { return y >= sc.y1 && y <= sc.y2; }
};

void Point(const Clip &clip, int64_t x, int64_t y, RGBA c) {
    if (!clip.col(x) || !clip.row(y)) return;
    // A transformed pixel is a square of the frame's, turned and scaled with it.
    if (!IsFrameTransformIdentity()) {
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        DrawRect(Rect{px, py, px, py}, c, c, c, c);
        return;
    }
    FrameVertex v{static_cast<int>(x), static_cast<int>(y), 0, 0, c};
    SubmitFramePrimitive(PrimitiveKind::Points, 0, &v, 1);
}

void Span(const Clip &clip, int64_t v, int64_t u1, int64_t u2, RGBA c) {
    if (!clip.row(v)) return;
    const int64_t lo = std::max<int64_t>(u1, clip.sc.x1), hi = std::min<int64_t>(u2, clip.sc.x2);
    if (lo > hi) return;
    const int y = static_cast<int>(v);
    DrawRect(Rect{static_cast<int>(lo), y, static_cast<int>(hi), y}, c, c, c, c);
}

// The rows a midpoint walk can still reach from step (i, j) lie in y - j - 1 .. y - i and
// y + i - 1 .. y + j; once both miss the scissor the walk has nothing left to paint, which ends
// the walk of a huge circle around the frame after a few steps instead of billions.
bool RowsLeftBehind(const Clip &clip, int64_t y, int64_t i, int64_t j) {
    return (y - i < clip.sc.y1 || y - j - 1 > clip.sc.y2) &&
           (y + i - 1 > clip.sc.y2 || y + j < clip.sc.y1);
}

void FilledCircle(const Clip &clip, int64_t x, int64_t y, int64_t r, RGBA c) {
    int64_t i = 0, j = r, d = 1 - r;
    do {
        if (RowsLeftBehind(clip, y, i, j)) break;
        d += 2 * i + 3;
        Span(clip, y - 1 - i, x - j, x + j - 1, c);
        Span(clip, y + i, x - j, x + j - 1, c);
        if (d >= 0) {
            if (i + 1 != j) {
                Span(clip, y - j, x - 1 - i, x + i, c);
                Span(clip, y + j - 1, x - 1 - i, x + i, c);
            }
            d += 2 - 2 * j;
            --j;
        }
        ++i;
    } while (i < j);
}

void OutlineCircle(const Clip &clip, int64_t x, int64_t y, int64_t r, RGBA c) {
    int64_t i = 0, j = r, d = 1 - r;
    do {
        if (RowsLeftBehind(clip, y, i, j)) break;
        d += 2 * i + 3;
        Point(clip, x - 1 - i, y - j, c);
        Point(clip, x + i, y - j, c);
        Point(clip, x - 1 - i, y + j - 1, c);
        Point(clip, x + i, y + j - 1, c);
        if (i + 1 != j) {
            Point(clip, x - j, y - 1 - i, c);
            Point(clip, x + j - 1, y - 1 - i, c);
            Point(clip, x - j, y + i, c);
            Point(clip, x + j - 1, y + i, c);
        }
        if (d >= 0) {
            d += 2 - 2 * j;
            --j;
        }
        ++i;
    } while (i < j);
}

uint8_t GradientChannel(uint8_t rim, uint8_t centre, float s) {
    return static_cast<uint8_t>(draw::truncToInt(float(rim) - s * float(int(rim) - int(centre))));
}

RGBA GradientColour(int64_t i, int64_t k, float fr, RGBA centre, RGBA rim) {
    float dist = std::sqrt(float(k * k + i * i));
    if (dist > fr) dist = fr;
    const float a = (1.0f - dist / fr) * 1.5707963705062866f;
    const float s = std::sin(a);
    return RGBA{
        GradientChannel(rim.red, centre.red, s), GradientChannel(rim.green, centre.green, s),
        GradientChannel(rim.blue, centre.blue, s), GradientChannel(rim.alpha, centre.alpha, s)};
}

// Each pixel is painted once, so the order of the points does not matter: every one of the
// eight mirrored families of column i walks only the k that reach the scissor.
void GradientCircle(const Clip &clip, int64_t x, int64_t y, int64_t r, RGBA centre, RGBA rim) {
    const float fr = float(r);
    const Rect &sc = clip.sc;
    int64_t i = 1, jTop = r;
    while (i <= jTop) {
        // columns x + i - 1 and x - i and rows y - i and y + i - 1 only move outwards
        if (x + i - 1 > sc.x2 && x - i < sc.x1 && y - i < sc.y1 && y + i - 1 > sc.y2) break;
        auto family = [&](int64_t lo, int64_t hi, bool vertical, int64_t fixed, int64_t base,
                          int64_t sign) {
            lo = std::max(lo, i);
            hi = std::min(hi, jTop);
            for (int64_t k = lo; k <= hi; ++k) {
                const int64_t moving = base + sign * k;
                const RGBA c = GradientColour(i, k, fr, centre, rim);
                if (vertical)
                    Point(clip, fixed, moving, c);
                else
                    Point(clip, moving, fixed, c);
            }
        };
        // Columns x + i - 1 and x - i, rows y - k and y + k - 1.
        for (int64_t column : {x + i - 1, x - i}) {
            if (!clip.col(column)) continue;
            family(y - sc.y2, y - sc.y1, true, column, y, -1);
            family(sc.y1 - y + 1, sc.y2 - y + 1, true, column, y - 1, 1);
        }
        // Rows y - i and y + i - 1, columns x + k - 1 and x - k, off the diagonal.
        for (int64_t row : {y - i, y + i - 1}) {
            if (!clip.row(row)) continue;
            family(std::max(sc.x1 - x + 1, i + 1), sc.x2 - x + 1, false, row, x - 1, 1);
            family(std::max(x - sc.x2, i + 1), x - sc.x1, false, row, x, -1);
        }
        ++i;
        const float fi = float(i), fj = float(jTop), fjm = float(jTop - 1);
        if (std::fabs((fjm * fjm + fi * fi) - fr * fr) < std::fabs((fj * fj + fi * fi) - fr * fr))
            --jTop;
    }
}

// The scissor in drawing coordinates: under a frame transform, the box around its preimage.
bool ScissorInDrawingCoordinates(Rect &out) {
    const Rect sc = GetFrameScissorRect();
    if (IsFrameTransformIdentity()) {
        out = sc;
        return true;
    }
    const double xs[2] = {double(sc.x1), double(sc.x2) + 1},
                 ys[2] = {double(sc.y1), double(sc.y2) + 1};
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (double wx : xs)
        for (double wy : ys) {
            FramePoint p;
            if (!WindowToFramePoint(FramePoint{wx, wy}, p)) return false;
            lo[0] = std::min(lo[0], p.x);
            lo[1] = std::min(lo[1], p.y);
            hi[0] = std::max(hi[0], p.x);
            hi[1] = std::max(hi[1], p.y);
        }
    auto toInt = [](double v) {
        return static_cast<int>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
    };
    out = Rect{toInt(std::floor(lo[0]) - 1), toInt(std::floor(lo[1]) - 1),
               toInt(std::ceil(hi[0]) + 1), toInt(std::ceil(hi[1]) + 1)};
    return true;
}

} // namespace

void DrawCircle(int x, int y, int radius, bool fill, RGBA col1, RGBA col2) {
    Rect scissor;
    if (!ScissorInDrawingCoordinates(scissor)) return;
    const Clip clip{scissor};
    const Rect &sc = clip.sc;
    const int64_t cx = x, cy = y, r = radius;
    if (r <= 0 || sc.x2 < sc.x1 || sc.y2 < sc.y1) return;
    if (cx + r < sc.x1 || cx - r > sc.x2 || cy + r < sc.y1 || cy - r > sc.y2) return;
    if (!(col1 == col2))
        GradientCircle(clip, cx, cy, r, col1, col2);
    else if (fill)
        FilledCircle(clip, cx, cy, r, col1);
    else
        OutlineCircle(clip, cx, cy, r, col1);
}

void DrawRectOutline(const Rect &r, RGBA col1, RGBA col2, RGBA col3, RGBA col4) {
    if (r.x2 < r.x1 || r.y2 < r.y1) return;
    DrawRect(Rect{r.x1, r.y1, r.x2, r.y1}, col1, col2, col2, col1);
    if (r.y2 == r.y1) return;
    DrawRect(Rect{r.x1, r.y2, r.x2, r.y2}, col4, col3, col3, col4);
    if (static_cast<long long>(r.y2) - r.y1 < 2) return;
    DrawRect(Rect{r.x1, r.y1 + 1, r.x1, r.y2 - 1}, col1, col1, col4, col4);
    if (r.x2 != r.x1) DrawRect(Rect{r.x2, r.y1 + 1, r.x2, r.y2 - 1}, col2, col2, col3, col3);
}

} // namespace tovrak::video
