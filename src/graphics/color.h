// Pixel colours: the in-memory RGBA record and the script Color integer (and the blend modes).
#pragma once

#include "graphics/blend_mode.h"

#include <cstdint>

namespace tovrak {

// Byte order red, green, blue, alpha: the canvas pixel layout and a big-endian Color.
// No member initialisers, so pixel arrays are not cleared twice; write RGBA{} for zero.
struct RGBA {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;

    friend bool operator==(const RGBA &, const RGBA &) = default;
};
static_assert(sizeof(RGBA) == 4);

// A script colour: red in bits 31-24, green 23-16, blue 15-8, alpha 7-0.
using Color = uint32_t;

constexpr RGBA ColorToRGBA(Color c) {
    return RGBA{static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16),
                static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

constexpr Color RGBAToColor(RGBA c) {
    return (Color(c.red) << 24) | (Color(c.green) << 16) | (Color(c.blue) << 8) | Color(c.alpha);
}

} // namespace tovrak
