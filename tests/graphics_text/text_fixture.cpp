/*
 * Draws the built-in font into a sheet of glyphs and moves canvases to and from PNG files, so that
 * drawn text can be compared with stored images. The sheet encodes its characters one at a time as
 * UTF-8 and draws each in its own cell. Pixels cross between canvas and SDL surface as four bytes
 * in the order red, green, blue, alpha.
 */
#include "text_fixture.h"

#include "graphics/draw_text.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace tovrak::text_test {

std::vector<uint8_t> DejaVuBytes() {
    std::ifstream in(TOVRAK_DEJAVU_FONT, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

FontPtr DejaVu(int size) {
    return FontPtr(Font::createTrueType(DejaVuBytes(), size));
}

Rect InkBounds(const Canvas &c, RGBA background) {
    // Starts inverted, so the first ink pixel sets all four edges; a canvas without ink keeps x2
    // and y2 at -1. The edges are inclusive.
    Rect r{c.getWidth(), c.getHeight(), -1, -1};
    for (int y = 0; y < c.getHeight(); ++y)
        for (int x = 0; x < c.getWidth(); ++x)
            if (!(At(c, x, y) == background)) {
                r.x1 = std::min(r.x1, x), r.x2 = std::max(r.x2, x);
                r.y1 = std::min(r.y1, y), r.y2 = std::max(r.y2, y);
            }
    return r;
}

std::vector<char32_t> SheetCharacters() {
    std::vector<char32_t> out;
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        out.push_back(c);
    // Starts past 0x7F to 0x9F, which are control codes.
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        out.push_back(c);
    out.push_back(0x2603); // not in the font: the box
    return out;
}

// Covers code points up to 0xFFFF, in one to three bytes: 0xE9 becomes C3 A9 and 0x2603 becomes E2
// 98 83.
std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

CanvasPtr GlyphSheet(int scale) {
    const std::vector<char32_t> chars = SheetCharacters();
    // Rounded up to whole rows; the 192 characters fill exactly 12.
    const int rows = int(chars.size() + 15) / 16;
    CanvasPtr sheet = MakeCanvas(16 * 8 * scale, rows * 12 * scale, RGBA{0, 0, 0, 255});
    FontPtr font(Font::createDefault(scale));
    for (size_t i = 0; i < chars.size(); ++i)
        DrawCanvasText(*sheet, *font, int(i % 16) * 8 * scale, int(i / 16) * 12 * scale,
                       Utf8(chars[i]), RGBA{255, 255, 255, 255});
    return sheet;
}

CanvasPtr LoadPng(const std::string &path) {
    SDL_Surface *loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;
    CanvasPtr c(Canvas::create(rgba->w, rgba->h));
    // Copied row by row because the surface's pitch may be larger than width * 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(c->getPixels() + size_t(y) * rgba->w,
                    static_cast<const uint8_t *>(rgba->pixels) + y * rgba->pitch,
                    size_t(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return c;
}

bool SavePng(const Canvas &canvas, const std::string &path) {
    // The surface borrows the canvas's pixels without copying them, so the canvas must outlive it
    // and freeing the surface leaves them alone.
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<RGBA *>(canvas.getPixels()), canvas.getWidth(), canvas.getHeight(), 32,
        canvas.getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

} // namespace tovrak::text_test
