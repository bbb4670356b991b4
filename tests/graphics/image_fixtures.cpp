/*
 * Builds small BMP, TGA, PCX and GIF files in memory, byte by byte, so that loading can be checked
 * against files the image library did not write. Pixels come in row by row from the top, and each
 * encoder reorders rows and channels as its format wants. Fields are appended in file order, so
 * the sequence of pushes is the layout. Callers must supply width * height pixels or indices; the
 * encoders do not check.
 */
#include "image_fixtures.h"

#include <algorithm>

namespace tovrak::test {
namespace {

// Little-endian: 300 becomes 0x2C, 0x01. Higher bits are dropped.
void put16(Bytes &b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(Bytes &b, uint32_t v) {
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
}

} // namespace

Bytes encodeBmp24(int width, int height, const std::vector<RGBA> &pixels) {
    // Rows are padded to a multiple of four bytes: width 5 gives (15 + 3) & ~3 = 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    Bytes b{'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the pixel offset
    // written below.
    put32(b, uint32_t(54 + rowBytes * height));
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, uint32_t(width));
    put32(b, uint32_t(height));
    put16(b, 1);
    put16(b, 24);
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    // A positive height in the header means bottom-up storage, so the last row goes first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const RGBA &p = pixels[size_t(y) * width + x];
            b.insert(b.end(), {p.blue, p.green, p.red});
        }
        for (int pad = width * 3; pad < rowBytes; ++pad)
            b.push_back(0);
    }
    return b;
}

Bytes encodeTga32(int width, int height, const std::vector<RGBA> &pixels) {
    Bytes b{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, width);
    put16(b, height);
    b.push_back(32);
    b.push_back(0x28); // top-left origin, 8 alpha bits
    for (const RGBA &p : pixels)
        b.insert(b.end(), {p.blue, p.green, p.red, p.alpha});
    return b;
}

Bytes encodeTgaRle24(int width, int height, const std::vector<RGBA> &pixels) {
    Bytes b{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, width);
    put16(b, height);
    b.push_back(24);
    b.push_back(0x00); // bottom-left origin
    for (int y = height - 1; y >= 0; --y) {
        const RGBA *row = &pixels[size_t(y) * width];
        for (int x = 0; x < width;) {
            int run = 1;
            // Runs end with the row, and at 128 because the packet stores run - 1 in seven bits.
            // Three equal pixels give 0x82 and one colour.
            while (x + run < width && run < 128 && row[x + run] == row[x])
                ++run;
            if (run > 1) {
                b.push_back(uint8_t(0x80 | (run - 1)));
                b.insert(b.end(), {row[x].blue, row[x].green, row[x].red});
                x += run;
            } else {
                // A raw packet holding one pixel.
                b.push_back(0);
                b.insert(b.end(), {row[x].blue, row[x].green, row[x].red});
                ++x;
            }
        }
    }
    return b;
}

Bytes encodePcx24(int width, int height, const std::vector<RGBA> &pixels) {
    const int bytesPerLine = (width + 1) & ~1;
    Bytes b{10, 5, 1, 8};
    put16(b, 0);
    put16(b, 0);
    // PCX stores inclusive maximum coordinates, not sizes.
    put16(b, width - 1);
    put16(b, height - 1);
    put16(b, 72);
    put16(b, 72);
    b.insert(b.end(), 48, 0);
    b.push_back(0);
    b.push_back(3);
    put16(b, bytesPerLine);
    put16(b, 1);
    b.resize(128, 0);
    for (int y = 0; y < height; ++y)
        for (int plane = 0; plane < 3; ++plane) {
            // For odd widths the extra last byte stays 0.
            Bytes line(size_t(bytesPerLine), 0);
            for (int x = 0; x < width; ++x) {
                const RGBA &p = pixels[size_t(y) * width + x];
                line[size_t(x)] = plane == 0 ? p.red : plane == 1 ? p.green : p.blue;
            }
            for (size_t x = 0; x < line.size();) {
                size_t run = 1;
                while (x + run < line.size() && run < 63 && line[x + run] == line[x])
                    ++run;
                // The top two bits mark a count, which leaves six bits and a limit of 63. A lone
                // byte of 0xC0 or more would be taken for a count, so 199 is written as 0xC1,
                // 0xC7.
                if (run > 1 || line[x] >= 0xC0) b.push_back(uint8_t(0xC0 | run));
                b.push_back(line[x]);
                x += run;
            }
        }
    return b;
}

Bytes encodeGif(int width, int height, const std::vector<RGBA> &palette,
                const std::vector<uint8_t> &indices) {
    // A 4-entry palette, minimum code size 2: clear 4, end 5, 3-bit codes. A clear before
    // every literal keeps the code table from growing, so no real compression is needed.
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    put16(b, width);
    put16(b, height);
    b.insert(b.end(), {0xF1, 0, 0});
    int transparent = -1;
    // The header flags announce four entries, so four are written: missing ones become opaque
    // black, further ones are ignored.
    for (int i = 0; i < 4; ++i) {
        const RGBA p = i < int(palette.size()) ? palette[size_t(i)] : RGBA{0, 0, 0, 255};
        b.insert(b.end(), {p.red, p.green, p.blue});
        if (p.alpha == 0 && transparent < 0) transparent = i;
    }
    // This extension applies to the image that follows, so it must precede the 0x2C descriptor.
    if (transparent >= 0) b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(transparent), 0});
    b.push_back(0x2C);
    put16(b, 0);
    put16(b, 0);
    put16(b, width);
    put16(b, height);
    b.push_back(0);
    b.push_back(2);
    std::vector<int> codes;
    // Indices must be 0 to 3; 4 and 5 would act as clear and end.
    for (uint8_t i : indices)
        codes.insert(codes.end(), {4, i}); // a clear before each index keeps codes at 3 bits
    codes.push_back(5);
    const Bytes data = packGifCodes3(codes);
    // A sub-block's length is one byte, hence at most 255 data bytes each; the zero pushed after
    // the loop ends the chain.
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        b.push_back(uint8_t(n));
        b.insert(b.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

// Packs from the lowest bit up: codes 4, 1, 5 add up to 4 + 8 + 320 = 0x14C, written as 0x4C,
// 0x01. Codes must stay below 8, or they spill into the next one.
Bytes packGifCodes3(const std::vector<int> &codes) {
    Bytes out;
    uint32_t acc = 0;
    int bits = 0;
    for (int c : codes) {
        acc |= uint32_t(c) << bits;
        bits += 3;
        while (bits >= 8) {
            out.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    // Flushes the last partial byte, with zeros in its upper bits.
    if (bits) out.push_back(uint8_t(acc));
    return out;
}

} // namespace tovrak::test
