// The PNG reader. Every colour type becomes 8-bit RGBA as the image library's surface gives it
// after conversion: 16-bit samples keep their high byte, grey spreads to all three channels,
// and a transparent colour or palette entries with alpha become the pixels' alpha. Unlike that
// library, a transparent colour is matched at the file's own depth, and grey images with one
// keep their grey (it scrambled them).
#include "graphics/png_read.h"

#include "core/stream.h"
#include "graphics/canvas.h"

#include <png.h>

#include <climits>
#include <csetjmp>

namespace tovrak::png {
namespace {

void ReadData(png_structp png, png_bytep out, size_t size) {
    auto *stream = static_cast<IStream *>(png_get_io_ptr(png));
    while (size > 0) {
        const int want = size > size_t(INT_MAX) ? INT_MAX : int(size);
        const int got = stream->read(out, want);
        if (got <= 0) png_error(png, "read past the end");
        out += got;
        size -= size_t(got);
    }
}

// Damaged files are refused quietly: the caller reports the failure.
void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Palette images are read as indices and spread through this table, which follows the image
// library: indices past the palette's end are transparent black unless entries with partial
// alpha (or several transparent ones) made it expand the palette, when they are opaque black.
struct PaletteTable {
    RGBA entries[256];
};

void FillPalette(png_structp png, png_infop info, PaletteTable &table) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    int transparent = 0;
    bool partial = false;
    for (int i = 0; i < alphaCount; ++i) {
        transparent += alpha[i] == 0;
        partial = partial || (alpha[i] != 0 && alpha[i] != 255);
    }
    const bool expanded = partial || transparent > 1;
    for (int i = 0; i < 256; ++i) {
        RGBA &e = table.entries[i];
        if (i >= count) {
            e = RGBA{0, 0, 0, uint8_t(expanded ? 255 : 0)};
            continue;
        }
        e = RGBA{colours[i].red, colours[i].green, colours[i].blue, 255};
        if (i < alphaCount) e.alpha = alpha[i];
    }
}

// The indices of a row stand at the end of its pixels: spreading them forward reads each one
// before its pixel overwrites it.
void SpreadIndices(RGBA *row, png_uint_32 width, const PaletteTable &table) {
    const uint8_t *index = reinterpret_cast<const uint8_t *>(row) + size_t(width) * 3;
    for (png_uint_32 x = 0; x < width; ++x)
        row[x] = table.entries[index[x]];
}

// Everything but a palette becomes RGBA through the library's transforms.
void ChooseTransforms(png_structp png, png_infop info) {
    const int type = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);
        return;
    }
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else if (!(type & PNG_COLOR_MASK_ALPHA))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

// No object with a destructor lives in this frame: an error leaves it by longjmp.
Canvas *Decode(png_structp png, png_infop info, IStream *stream, PaletteTable &table) {
    Canvas *volatile canvas = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        if (canvas) canvas->drop();
        return nullptr;
    }
    png_set_read_fn(png, stream, ReadData);
    png_read_info(png, info);
    const bool paletted = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    ChooseTransforms(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width > png_uint_32(INT_MAX / 4) || height > png_uint_32(INT_MAX) ||
        png_get_rowbytes(png, info) != size_t(width) * (paletted ? 1 : 4))
        return nullptr;
    if (paletted) FillPalette(png, info, table);
    canvas = Canvas::createForWriting(int(width), int(height));
    if (!canvas) return nullptr;
    RGBA *pixels = canvas->getPixels();
    const size_t skip = paletted ? size_t(width) * 3 : 0;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(pixels + size_t(y) * width) + skip,
                         nullptr);
    if (paletted)
        for (png_uint_32 y = 0; y < height; ++y)
            SpreadIndices(pixels + size_t(y) * width, width, table);
    return canvas;
}

} // namespace

Canvas *Read(IStream *stream) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    PaletteTable table;
    Canvas *canvas = info ? Decode(png, info, stream, table) : nullptr;
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return canvas;
}

} // namespace tovrak::png
