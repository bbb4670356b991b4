// Helpers shared by the text tests: owned fonts and canvases, the DejaVu font from its Debian
// package, ink bounds, and the glyph sheets kept as expected images.
#pragma once

#include "graphics/canvas.h"
#include "graphics/font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tovrak::text_test {

struct Drop {
    void operator()(IRefCounted *object) const { object->drop(); }
};
using FontPtr = std::unique_ptr<Font, Drop>;
using CanvasPtr = std::unique_ptr<Canvas, Drop>;

inline CanvasPtr MakeCanvas(int w, int h, RGBA background) {
    CanvasPtr c(Canvas::create(w, h));
    c->fill(background);
    return c;
}

inline RGBA At(const Canvas &c, int x, int y) {
    return c.getPixels()[size_t(y) * c.getWidth() + x];
}

// The bytes of the TrueType test font, empty when the package is not installed.
std::vector<uint8_t> DejaVuBytes();
FontPtr DejaVu(int size);

// The smallest rectangle holding every pixel unlike background; x2 < x1 when there is none.
Rect InkBounds(const Canvas &c, RGBA background);

// Every built-in glyph (printable ASCII, then Latin-1, then one the font lacks) in rows of
// 16 cells of 8 x 12 pixels at the scale, white on opaque black.
CanvasPtr GlyphSheet(int scale);
// The code points of the sheet in order.
std::vector<char32_t> SheetCharacters();

// PNG files through SDL_image.
CanvasPtr LoadPng(const std::string &path);
bool SavePng(const Canvas &canvas, const std::string &path);

} // namespace tovrak::text_test
