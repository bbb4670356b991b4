// Drawing into the frame: the window's back buffer, width x height pixels, (0, 0) top-left,
// y down. Primitives, the frame blend mode and scissor, the capture texture, reading the frame
// into a canvas, and the buffer swap.
#pragma once

#include <array>

#include "graphics/color.h"
#include "core/rect.h"

namespace tovrak {

class Canvas;

namespace video {

struct Texture;

struct Vertex {
    int x = 0;
    int y = 0;
};

using Quad = std::array<Vertex, 4>; // corners top-left, top-right, bottom-right, bottom-left
using Triangle = std::array<Vertex, 3>;

void DrawPoint(Vertex at, RGBA color);
void DrawLine(Vertex from, Vertex to, RGBA col1, RGBA col2);
void DrawTriangle(const Triangle &vertices, RGBA col1, RGBA col2, RGBA col3);
// Fills x1..x2 x y1..y2; corner colours top-left, top-right, bottom-right, bottom-left.
void DrawRect(const Rect &rect, RGBA col1, RGBA col2, RGBA col3, RGBA col4);

// The mask multiplies the texels; opaque white draws the texture unchanged. A section must be
// a valid rectangle inside the image, or nothing is drawn.
void DrawImage(const Texture &texture, Vertex at, RGBA mask);
void DrawSubImage(const Texture &texture, const Rect &section, Vertex at, RGBA mask);
void DrawImageQuad(const Texture &texture, const Quad &corners, RGBA mask);
void DrawSubImageQuad(const Texture &texture, const Rect &section, const Quad &corners, RGBA mask);
// Texture points are image pixel positions, unchecked.
void DrawTexturedTriangle(const Texture &texture, const Triangle &texturePoints,
                          const Triangle &vertices, RGBA mask);

// A section of the capture texture, whose row 0 is the bottom row of the captured area: the
// section (0, 0, w - 1, h - 1) of a w x h capture draws it upright.
void DrawCaptureQuad(const Quad &corners, const Rect &section, RGBA mask);
bool CaptureFrameSection(const Rect &rect);

// False for a value outside 0-4, and for BM_SUBTRACT without glBlendEquationEXT.
bool SetFrameBlendMode(int mode);
// False unless all four coordinates lie in the frame; the corner order is not checked.
bool SetFrameScissorRect(const Rect &rect);
Rect GetFrameScissorRect();

// The frame (or a section inside it) as a new upright canvas (count 1), or null.
Canvas *CloneFrameSection(const Rect *section);

// Shows the back buffer, then clears the new one within the scissor.
void SwapFrame();

} // namespace video
} // namespace tovrak
