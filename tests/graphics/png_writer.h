// PNG files of every layout written through the PNG library's encoder, so that the engine's
// reader and the image library can be fed the same files.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrak::test {

using Bytes = std::vector<uint8_t>;

struct PngLayout {
    int colorType = 6; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    // Palette images: the entries (RGB triples) and their alpha (empty: no tRNS chunk).
    std::vector<uint8_t> palette;
    std::vector<uint8_t> paletteAlpha;
    // Grey and RGB images: a transparent colour at the image's bit depth.
    bool keyed = false;
    uint16_t key[3] = {0, 0, 0};
};

// samples: per row, per pixel, per channel, one value at the bit depth (palette: the index).
Bytes EncodePng(int width, int height, const PngLayout &layout,
                const std::vector<uint16_t> &samples);

} // namespace tovrak::test
