// Text drawn into a canvas through its blend mode and scissor.
#pragma once

#include "graphics/color.h"
#include "graphics/font.h"

#include <string_view>

namespace tovrak {

class Canvas;

// The source pixel a glyph gives at one coverage. BM_ALPHA and BM_REPLACE take the colour with
// its alpha scaled by the coverage; the modes that ignore alpha (add, subtract, multiply) take
// every channel scaled by it, so that anti-aliased edges fade there too. The frame's atlas
// holds the same two forms.
enum class CoverageForm { Straight, Premultiplied };
CoverageForm CoverageFormOf(int blendMode);
RGBA GlyphSourcePixel(RGBA colour, uint8_t coverage, CoverageForm form);

// Draws text with the top-left corner of its box at (x, y); maxWidth > 0 wraps (font_layout.h).
// Each glyph changes the pixels of its own rectangle only, inside the canvas's scissor.
void DrawCanvasText(Canvas &canvas, Font &font, int x, int y, std::string_view text, RGBA colour,
                    int maxWidth = 0);

} // namespace tovrak
