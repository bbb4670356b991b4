// Helpers shared by the drawing primitives: safe float-to-int conversion, colour lerps and
// the 12-bit fixed-point colour accumulators.
#pragma once

#include "graphics/color.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace tovrak::draw {

// Rounds toward zero; values beyond the int range (only reachable with absurd coordinates)
// saturate instead of being undefined.
inline int truncToInt(float v) {
    if (!(v > float(INT_MIN))) return INT_MIN; // also NaN
    if (v >= 2147483648.0f) return INT_MAX;
    return static_cast<int>(v);
}

inline uint8_t lerpChannel(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(truncToInt(float(a) + float(int(b) - int(a)) * t));
}

// Per channel trunc(a + (b - a) * t).
inline RGBA lerp(RGBA a, RGBA b, float t) {
    return RGBA{lerpChannel(a.red, b.red, t), lerpChannel(a.green, b.green, t),
                lerpChannel(a.blue, b.blue, t), lerpChannel(a.alpha, b.alpha, t)};
}

// Walks from a toward b in count steps: the first colour is a, the last one step short of b.
// Pixel k is computed as (acc + k * inc) >> 12 rather than by accumulating: GCC 12 at -O3
// miscompiles the vectorised tail of the accumulating form.
// Channels are carried as value * 4096; the byte drawn is the value shifted right by 12.
struct ColourRamp {
    int32_t acc[4];
    int32_t inc[4];

    ColourRamp(RGBA a, RGBA b, int64_t count)
        : acc{a.red * 4096, a.green * 4096, a.blue * 4096, a.alpha * 4096} {
        const int diff[4] = {b.red - a.red, b.green - a.green, b.blue - a.blue, b.alpha - a.alpha};
        for (int i = 0; i < 4; ++i)
            inc[i] = truncToInt(float(diff[i]) / float(count) * 4096.0f);
    }
    static uint8_t channel(int32_t acc, int32_t inc, int64_t k) {
        return static_cast<uint8_t>((acc + k * inc) >> 12);
    }
    RGBA at(int64_t k) const {
        return RGBA{channel(acc[0], inc[0], k), channel(acc[1], inc[1], k),
                    channel(acc[2], inc[2], k), channel(acc[3], inc[3], k)};
    }
};

} // namespace tovrak::draw
