// GIF files written here with a real LZW coder (code sizes grow, the table fills and is
// cleared), so both the engine's decoder and the image library can be fed the same files.
#pragma once

#include "graphics/color.h"

#include <cstdint>
#include <vector>

namespace tovrak::test {

using Bytes = std::vector<uint8_t>;

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices; // width * height, rows top first (not interlaced order)
    std::vector<RGBA> localTable; // empty: none; padded to a power of two
    bool interlaced = false;
    bool control = false; // a graphic control extension before the frame
    int transparent = -1; // its transparent index, if any
    int disposal = 0;
    int minCodeSize = 0;     // 0: the smallest that holds every index (at least 2)
    bool clearAtFull = true; // false: the table stays full and codes stay 12 bits
};

struct GifFile {
    bool gif87 = false;
    int width = 0, height = 0;
    std::vector<RGBA> globalTable; // empty: none
    int background = 0;
    bool comment = false;     // a comment extension before the first frame
    bool application = false; // a looping application extension
    std::vector<GifFrame> frames;
    bool trailer = true;
};

// The LZW code stream alone, packed into bytes (no sub-block lengths).
Bytes lzwEncode(const std::vector<uint8_t> &indices, int minCodeSize, bool clearAtFull = true);
// Raw bytes into data sub-blocks ending with a zero length.
Bytes subBlocks(const Bytes &data);
Bytes encodeGifFile(const GifFile &file);

} // namespace tovrak::test
