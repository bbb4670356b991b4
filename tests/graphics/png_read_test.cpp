// PNG files of every colour type, bit depth and transparency, plain and interlaced: the
// engine's reader gives exactly the pixels the image library's surface gives once converted,
// except for a transparent colour in grey or 16-bit images, which that library gets wrong (it
// scrambles grey ones and matches 16-bit colours on their high bytes only).
#include "canvas_fixture.h"
#include "core/blob.h"
#include "graphics/image_file.h"
#include "png_writer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <random>
#include <string>

namespace tovrak::test {
namespace {

constexpr int kW = 13, kH = 11;

struct Case {
    const char *name;
    PngLayout layout;
};

std::vector<uint8_t> Palette(int entries) {
    std::vector<uint8_t> p(size_t(entries) * 3);
    for (size_t i = 0; i < p.size(); i += 3)
        p[i] = uint8_t(i * 37), p[i + 1] = uint8_t(255 - i * 11), p[i + 2] = uint8_t(i * 5 + 3);
    return p;
}

PngLayout Layout(int type, int depth) {
    PngLayout l;
    l.colorType = type;
    l.bitDepth = depth;
    return l;
}

PngLayout Keyed(int type, int depth, uint16_t a, uint16_t b = 0, uint16_t c = 0) {
    PngLayout l = Layout(type, depth);
    l.keyed = true;
    l.key[0] = a, l.key[1] = b, l.key[2] = c;
    return l;
}

PngLayout Paletted(int depth, int entries, std::vector<uint8_t> alpha = {}) {
    PngLayout l = Layout(3, depth);
    l.palette = Palette(entries);
    l.paletteAlpha = std::move(alpha);
    return l;
}

std::vector<Case> Cases() {
    return {
        {"grey 1", Layout(0, 1)},
        {"grey 2", Layout(0, 2)},
        {"grey 4", Layout(0, 4)},
        {"grey 8", Layout(0, 8)},
        {"grey 16", Layout(0, 16)},
        {"grey 2 keyed", Keyed(0, 2, 1)},
        {"grey 8 keyed", Keyed(0, 8, 7)},
        {"grey 16 keyed", Keyed(0, 16, 0x0703)},
        {"grey alpha 8", Layout(4, 8)},
        {"grey alpha 16", Layout(4, 16)},
        {"RGB 8", Layout(2, 8)},
        {"RGB 16", Layout(2, 16)},
        {"RGB 8 keyed", Keyed(2, 8, 1, 2, 3)},
        {"RGB 16 keyed", Keyed(2, 16, 0x0101, 0x0202, 0x0303)},
        {"RGBA 8", Layout(6, 8)},
        {"RGBA 16", Layout(6, 16)},
        {"palette 1", Paletted(1, 2)},
        {"palette 2", Paletted(2, 3)},
        {"palette 4", Paletted(4, 16)},
        {"palette 8", Paletted(8, 200)},
        {"palette 8, one transparent entry", Paletted(8, 20, {255, 255, 0})},
        {"palette 4, two transparent entries", Paletted(4, 9, {0, 255, 0})},
        {"palette 8, translucent entries", Paletted(8, 20, {10, 128, 255, 0, 77})},
        {"palette 4, opaque alpha entries", Paletted(4, 5, {255, 255})},
        {"palette 2, more alpha entries than colours", Paletted(2, 2, {0, 255, 255, 255})},
    };
}

// Random samples within the depth, with the transparent colour (and, at 16 bits, colours that
// differ from it in the low byte only) among them; palette indices may pass the palette's end.
std::vector<uint16_t> Samples(const PngLayout &l, unsigned seed) {
    const int channels = l.colorType == 2 ? 3 : l.colorType == 4 ? 2 : l.colorType == 6 ? 4 : 1;
    const int limit = l.colorType == 3
                          ? std::min<int>(1 << l.bitDepth, int(l.palette.size()) / 3 + 2)
                          : 1 << l.bitDepth;
    std::mt19937 rng(seed);
    std::vector<uint16_t> s(size_t(kW) * kH * channels);
    for (uint16_t &v : s)
        v = uint16_t(rng() % unsigned(limit));
    if (l.keyed)
        for (size_t px = 0; px < size_t(kW) * kH; px += 3)
            for (int c = 0; c < channels; ++c)
                s[px * channels + c] = uint16_t(l.key[c] ^ (px % 2 && l.bitDepth == 16 ? 1 : 0));
    return s;
}

// What a transparent colour in a grey or RGB image gives: the colour at 8 bits, alpha 0 where
// every sample equals the key at the file's depth.
std::vector<RGBA> KeyedPixels(const PngLayout &l, const std::vector<uint16_t> &s) {
    const int channels = l.colorType == 2 ? 3 : 1;
    auto eight = [&](uint16_t v) {
        return uint8_t(l.bitDepth == 16 ? v >> 8 : v * 255 / ((1 << l.bitDepth) - 1));
    };
    std::vector<RGBA> out;
    for (size_t i = 0; i < s.size(); i += size_t(channels)) {
        const uint16_t *p = &s[i];
        bool key = true;
        for (int c = 0; c < channels; ++c)
            key = key && p[c] == l.key[c];
        out.push_back(RGBA{eight(p[0]), eight(p[channels == 3 ? 1 : 0]),
                           eight(p[channels == 3 ? 2 : 0]), uint8_t(key ? 0 : 255)});
    }
    return out;
}

// The image library's reading and conversion, rows without padding.
std::vector<RGBA> LibraryPixels(const Bytes &png, int &w, int &h) {
    SDL_Surface *read = IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
    if (!read) return {};
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(read);
    if (!rgba) return {};
    w = rgba->w, h = rgba->h;
    std::vector<RGBA> out(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[size_t(y) * w], static_cast<uint8_t *>(rgba->pixels) + y * rgba->pitch,
                    size_t(w) * 4);
    SDL_FreeSurface(rgba);
    return out;
}

TEST(PngRead, EveryLayoutGivesTheLibraryPixels) {
    for (const Case &k : Cases())
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (interlaced ? ", interlaced" : ""));
            PngLayout layout = k.layout;
            layout.interlaced = interlaced;
            const std::vector<uint16_t> samples =
                Samples(layout, unsigned(layout.colorType * 16 + layout.bitDepth));
            const Bytes png = EncodePng(kW, kH, layout, samples);
            ASSERT_FALSE(png.empty());
            std::vector<RGBA> want;
            if (layout.keyed) {
                want = KeyedPixels(layout, samples);
            } else {
                int w = 0, h = 0;
                want = LibraryPixels(png, w, h);
                ASSERT_EQ(w, kW);
                ASSERT_EQ(h, kH);
            }
            Blob *b = Blob::Create(0);
            b->write(png.data(), int(png.size()));
            b->seek(0, SEEK_ORIGIN_BEGIN);
            CanvasPtr got(LoadCanvas(b));
            b->drop();
            ASSERT_TRUE(got);
            ASSERT_EQ(got->getWidth(), kW);
            ASSERT_EQ(got->getHeight(), kH);
            for (int i = 0; i < kW * kH; ++i)
                ASSERT_EQ(got->getPixels()[i], want[size_t(i)])
                    << "pixel " << i % kW << ", " << i / kW;
        }
}

// The one keyed layout the library reads right agrees with the expectation above.
TEST(PngRead, KeyedExpectationMatchesTheLibraryAtEightBitRgb) {
    const PngLayout layout = Keyed(2, 8, 1, 2, 3);
    const std::vector<uint16_t> samples = Samples(layout, 5);
    int w = 0, h = 0;
    EXPECT_EQ(LibraryPixels(EncodePng(kW, kH, layout, samples), w, h),
              KeyedPixels(layout, samples));
}

} // namespace
} // namespace tovrak::test
