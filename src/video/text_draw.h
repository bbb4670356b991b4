// Text drawn into the frame from a glyph atlas kept with each font: pages of GL textures,
// filled as new glyphs appear and never larger than the context's maximum texture size.
#pragma once

#include "graphics/color.h"

#include <cstdint>
#include <string_view>

namespace tovrak {

class Font;

namespace video {

// Draws text with the top-left corner of its box at (x, y) through the frame's blend mode and
// scissor; maxWidth > 0 wraps (graphics/font_layout.h). Matches DrawCanvasText pixel for pixel
// up to the context's rounding.
void DrawFrameText(Font &font, int x, int y, std::string_view text, RGBA colour, int maxWidth = 0);

// The font's atlas pages so far (0 before any text was drawn with it): for tests.
int FrameTextPageCount(const Font &font);
// The texels of those pages, and how often the atlas was found full and emptied: for tests.
int64_t FrameTextAtlasTexels(const Font &font);
int FrameTextAtlasResets(const Font &font);

} // namespace video
} // namespace tovrak
