/*
 * Turns a layout and a flat array of samples into a PNG file in memory through libpng's encoder.
 * The samples are first packed into rows at the file's bit depth, the form in which libpng takes
 * them. Header, palette and transparency are set before the first chunk goes out, and a callback
 * then gathers the output.
 */
#include "png_writer.h"

#include <png.h>

#include <csetjmp>

namespace tovrak::test {
namespace {

// The io pointer is the Bytes handed to png_set_write_fn, so the pieces join up there in file
// order.
void Append(png_structp png, png_bytep data, size_t size) {
    auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

int Channels(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGBA: return 4;
    default: return 1;
    }
}

// One row packed at the bit depth: sub-byte samples from the high bits, 16-bit ones big-endian.
Bytes PackRow(const uint16_t *samples, int count, int depth) {
    Bytes row;
    if (depth == 16) {
        for (int i = 0; i < count; ++i)
            row.push_back(uint8_t(samples[i] >> 8)), row.push_back(uint8_t(samples[i]));
        return row;
    }
    const int perByte = 8 / depth;
    // Rounded up to hold a partly filled last byte: at depth 2 the samples 1, 2, 3 are shifted by
    // 6, 4 and 2 and give one byte, 0x6C.
    row.assign(size_t((count + perByte - 1) / perByte), 0);
    for (int i = 0; i < count; ++i)
        row[size_t(i / perByte)] |=
            uint8_t((samples[i] & ((1 << depth) - 1)) << (8 - depth * (i % perByte + 1)));
    return row;
}

} // namespace

Bytes EncodePng(int width, int height, const PngLayout &layout,
                const std::vector<uint16_t> &samples) {
    const int perRow = width * Channels(layout.colorType);
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(PackRow(&samples[size_t(y) * perRow], perRow, layout.bitDepth));
    std::vector<png_bytep> pointers;
    for (Bytes &r : rows)
        pointers.push_back(r.data());
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so a failed encode gives an empty result and
    // not half a file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_check_for_invalid_index(png, 0); // damaged files too
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), layout.bitDepth,
                 layout.colorType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> entries;
        for (size_t i = 0; i + 2 < layout.palette.size(); i += 3)
            entries.push_back({layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
        png_set_PLTE(png, info, entries.data(), int(entries.size()));
        if (!layout.paletteAlpha.empty())
            png_set_tRNS(png, info, layout.paletteAlpha.data(), int(layout.paletteAlpha.size()),
                         nullptr);
    } else if (layout.keyed) {
        png_color_16 key{};
        // libpng reads gray for grey images and red, green and blue for RGB ones, so the first key
        // value fills both.
        key.gray = key.red = layout.key[0];
        key.green = layout.key[1];
        key.blue = layout.key[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // Takes whole rows even for an interlaced file, as libpng makes the Adam7 passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace tovrak::test
