// Small image files written byte by byte, so that loading every format can be tested against
// known pixels without fixtures from outside.
#pragma once

#include "graphics/color.h"

#include <cstdint>
#include <vector>

namespace tovrak::test {

using Bytes = std::vector<uint8_t>;

// Pixels are row-major, top row first, width * height of them.
Bytes encodeBmp24(int width, int height, const std::vector<RGBA> &pixels);
Bytes encodeTga32(int width, int height, const std::vector<RGBA> &pixels);
// Run-length encoded, 24-bit, stored bottom row first.
Bytes encodeTgaRle24(int width, int height, const std::vector<RGBA> &pixels);
Bytes encodePcx24(int width, int height, const std::vector<RGBA> &pixels);
// GIF image data codes of 3 bits (minimum code size 2: clear 4, end 5), packed low bit first.
Bytes packGifCodes3(const std::vector<int> &codes);
// Palette image; a palette entry with alpha 0 becomes the transparent index.
Bytes encodeGif(int width, int height, const std::vector<RGBA> &palette,
                const std::vector<uint8_t> &indices);

} // namespace tovrak::test
