// The midpoint circle walk shared by the canvas and the frame, with the jumps that let a huge
// circle skip the steps that cannot reach the scissor, so its cost follows the scissor rather
// than the radius.
#pragma once

#include "core/rect.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tovrak::circle {

// The midpoint walk over the first octant: step i (from 0 while i < j) with j and the decision
// value d, which is always (i + 1)^2 + j^2 - j - r^2.
struct Walk {
    int64_t i, j, d;
};

// The walk's state at the start of step i >= 1, found directly.
Walk walkAt(int64_t r, int64_t i);

// The last step whose j is at least jLow (-1 when none).
int64_t lastStepWithJ(int64_t r, int64_t jLow);

// The steps of the walk that can touch the scissor's rows: a step draws in rows y - 1 - i,
// y + i, y - j and y + j - 1. Small circles walk whole; a large one walks only the steps near
// the scissor's rows. body(Walk &) runs one step and advances the walk.
template <typename Body> void walkVisible(const Rect &sc, int64_t y, int64_t r, Body body) {
    constexpr int64_t kWholeBelow = 4096;
    auto run = [&](Walk w, int64_t last) {
        do {
            body(w);
        } while (w.i < w.j && w.i <= last);
    };
    if (r < kWholeBelow) return run({0, r, 1 - r}, r);
    struct Steps {
        int64_t first, last;
    };
    Steps spans[4] = {
        {y - 1 - sc.y2, y - 1 - sc.y1}, // rows y - 1 - i
        {sc.y1 - y, sc.y2 - y},         // rows y + i
    };
    int n = 2;
    const Steps rowsOfJ[] = {{y - sc.y2, y - sc.y1}, {sc.y1 - y + 1, sc.y2 - y + 1}};
    for (const Steps &rows : rowsOfJ) { // rows y - j, then rows y + j - 1
        if (rows.last < 1 || rows.first > r) continue;
        spans[n++] = {lastStepWithJ(r, std::min(rows.last, r) + 1) + 1,
                      lastStepWithJ(r, std::max<int64_t>(rows.first, 1))};
    }
    // in order, so that no step runs twice
    for (int a = 1; a < n; ++a)
        for (int b = a; b > 0 && spans[b].first < spans[b - 1].first; --b)
            std::swap(spans[b], spans[b - 1]);
    int64_t next = 0;
    for (int k = 0; k < n; ++k) {
        const int64_t first = std::max(spans[k].first, next), last = spans[k].last;
        if (first > last) continue;
        Walk w = first == 0 ? Walk{0, r, 1 - r} : walkAt(r, first);
        if (first > 0 && w.i >= w.j) break; // past the octant: the walk is over
        run(w, last);
        next = last + 1;
    }
}

struct Interval {
    int64_t lo, hi;
};

// Column i of the gradient draws in columns x + i - 1 and x - i and rows y - i and y + i - 1:
// the columns that can reach the scissor lie in these four ranges.
struct GradientColumns {
    Interval ranges[4];

    GradientColumns(const Rect &sc, int64_t x, int64_t y)
        : ranges{{sc.x1 - x + 1, sc.x2 - x + 1},
                 {x - sc.x2, x - sc.x1},
                 {y - sc.y2, y - sc.y1},
                 {sc.y1 - y + 1, sc.y2 - y + 1}} {}

    int64_t last() const;
    // The first column from i on that can reach the scissor (past last() when none).
    int64_t next(int64_t i) const;
};

// From this radius on the gradient walk's single-precision step is no exact rule any more;
// there the columns that cannot reach the scissor are jumped, with jTop found by nearestTop.
constexpr int64_t kGradientJumpFrom = int64_t(1) << 16;

// The jTop the gradient walk settles on at column i: the j whose j^2 + i^2 is nearest to r^2,
// the larger on a tie.
int64_t nearestTop(int64_t r, int64_t i);

// One step of the gradient walk's jTop after column i has moved on.
int64_t stepTop(int64_t i, int64_t jTop, float fr);

} // namespace tovrak::circle
