#include "graphics/circle_walk.h"

#include <climits>
#include <cmath>

namespace tovrak::circle {

// j only falls while the decision value is not negative, so it is the largest j that keeps it
// negative.
Walk walkAt(int64_t r, int64_t i) {
    const __int128 rest = __int128(r) * r - __int128(i + 1) * (i + 1); // j^2 - j must stay below
    auto fits = [&](int64_t j) { return __int128(j) * j - j < rest; };
    int64_t j = rest > 0 ? int64_t(std::sqrt(double(rest))) + 1 : 0;
    while (j > 0 && !fits(j))
        --j;
    while (fits(j + 1))
        ++j;
    const int64_t d = int64_t(__int128(i + 1) * (i + 1) + __int128(j) * j - j - __int128(r) * r);
    return {i, j, d};
}

int64_t lastStepWithJ(int64_t r, int64_t jLow) {
    const __int128 room = __int128(r) * r - __int128(jLow) * jLow + jLow;
    if (room <= 0) return -1;
    int64_t i = int64_t(std::sqrt(double(room)));
    while (i > 0 && __int128(i) * i >= room)
        --i;
    while (__int128(i + 1) * (i + 1) < room)
        ++i;
    return i - 1; // (i + 1)^2 < room
}

int64_t GradientColumns::last() const {
    int64_t last = -1;
    for (const Interval &range : ranges)
        last = std::max(last, range.hi);
    return last;
}

int64_t GradientColumns::next(int64_t i) const {
    int64_t next = INT64_MAX;
    for (const Interval &range : ranges)
        if (range.hi >= i) next = std::min(next, std::max(range.lo, i));
    return next;
}

int64_t nearestTop(int64_t r, int64_t i) {
    const __int128 target = __int128(r) * r - __int128(i) * i;
    if (target <= 0) return 0;
    int64_t j = int64_t(std::sqrt(double(target)));
    while (j > 0 && __int128(j) * j > target)
        --j;
    while (__int128(j + 1) * (j + 1) <= target)
        ++j;
    const __int128 below = target - __int128(j) * j, above = __int128(j + 1) * (j + 1) - target;
    return below < above ? j : j + 1;
}

// Single precision, as the walk has always stepped: the rule of the drawn rim.
int64_t stepTop(int64_t i, int64_t jTop, float fr) {
    const float fi = float(i), fj = float(jTop), fjm = float(jTop - 1);
    if (std::fabs((fjm * fjm + fi * fi) - fr * fr) < std::fabs((fj * fj + fi * fi) - fr * fr))
        --jTop;
    return jTop;
}

} // namespace tovrak::circle
