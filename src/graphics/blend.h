// The per-pixel blend operators, one per row of TOVRAK_BLEND_MODES. Each is a type so that drawing
// loops are instantiated once per mode and the mode is chosen once per call, never per pixel.
#pragma once

#include "graphics/color.h"

#include <algorithm>

namespace tovrak::blend {

struct Replace {
    static void apply(RGBA &d, RGBA s) { d = s; }
};

// Weights s.alpha + 1 and 256 - s.alpha sum to 257, so alpha 255 gives s and 0 gives d
// exactly; the destination alpha is kept.
struct Alpha {
    static void apply(RGBA &d, RGBA s) {
        const unsigned ws = s.alpha + 1u, wd = 256u - s.alpha;
        d.red = static_cast<uint8_t>((s.red * ws + d.red * wd) >> 8);
        d.green = static_cast<uint8_t>((s.green * ws + d.green * wd) >> 8);
        d.blue = static_cast<uint8_t>((s.blue * ws + d.blue * wd) >> 8);
    }
};

struct Add {
    static void apply(RGBA &d, RGBA s) {
        d.red = static_cast<uint8_t>(std::min(d.red + s.red, 255));
        d.green = static_cast<uint8_t>(std::min(d.green + s.green, 255));
        d.blue = static_cast<uint8_t>(std::min(d.blue + s.blue, 255));
    }
};

// Destination minus source.
struct Subtract {
    static void apply(RGBA &d, RGBA s) {
        d.red = static_cast<uint8_t>(std::max(d.red - s.red, 0));
        d.green = static_cast<uint8_t>(std::max(d.green - s.green, 0));
        d.blue = static_cast<uint8_t>(std::max(d.blue - s.blue, 0));
    }
};

struct Multiply {
    static void apply(RGBA &d, RGBA s) {
        d.red = static_cast<uint8_t>((d.red * (s.red + 1u)) >> 8);
        d.green = static_cast<uint8_t>((d.green * (s.green + 1u)) >> 8);
        d.blue = static_cast<uint8_t>((d.blue * (s.blue + 1u)) >> 8);
    }
};

// Calls f with the operator of the mode; false (and no call) for a value that is no mode.
template <typename F> bool dispatch(int mode, F &&f) {
    switch (mode) {
#define TOVRAK_BLEND_CASE(NAME, Op, ...)                                                           \
    case BM_##NAME: f(Op{}); return true;
        TOVRAK_BLEND_MODES(TOVRAK_BLEND_CASE)
#undef TOVRAK_BLEND_CASE
    default: return false;
    }
}

// One pixel in any mode; an unknown mode leaves the pixel alone.
inline void blendPixel(RGBA &pixel, RGBA colour, int mode) {
    dispatch(mode, [&](auto op) { decltype(op)::apply(pixel, colour); });
}

} // namespace tovrak::blend
