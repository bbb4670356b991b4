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

using tovrak::Vertex;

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

// False for a value that is no mode, and for a mode with another equation than the added one
// (BM_SUBTRACT) without glBlendEquationEXT.
bool SetFrameBlendMode(int mode);
// False unless all four coordinates lie in the frame; the corner order is not checked.
bool SetFrameScissorRect(const Rect &rect);
Rect GetFrameScissorRect();

// The frame (or a section inside it) as a new upright canvas (count 1), or null.
Canvas *CloneFrameSection(const Rect *section);

// Shows the back buffer, then clears the new one within the scissor.
void SwapFrame();

// A sprite placed by its origin (image pixels from the top-left corner of the image or
// section) at (x, y), scaled about that origin, then turned by angle radians (clockwise on
// the screen, whose y grows downward). Angle 0 and scale 1 draw as DrawImage at x - originX.
struct SpriteTransform {
    float x = 0, y = 0;
    float angle = 0;
    float scaleX = 1, scaleY = 1;
    float originX = 0, originY = 0;
};
void DrawImageEx(const Texture &texture, const SpriteTransform &transform, RGBA mask);
void DrawSubImageEx(const Texture &texture, const Rect &section, const SpriteTransform &transform,
                    RGBA mask);

// The pixels and colours Canvas::drawCircle paints for the same arguments on a canvas of the
// frame's size and scissor (col1 at the centre, col2 at the rim).
void DrawCircle(int x, int y, int radius, bool fill, RGBA col1, RGBA col2);
// The one-pixel border of x1..x2 x y1..y2; corner colours as DrawRect.
void DrawRectOutline(const Rect &rect, RGBA col1, RGBA col2, RGBA col3, RGBA col4);

// What the last finished frame (up to the last SwapFrame) sent to GL.
struct FrameStats {
    int primitives = 0;
    int drawCalls = 0;
    int textureSwitches = 0; // texture binds
};
FrameStats GetFrameStats();

// Vertical sync: adaptive where the driver offers it, else synchronised to every refresh.
// False when the driver has no swap control; the choice is kept and applies to later
// contexts. On by default.
bool SetVSync(bool on);
// Seconds between the last two swaps, 0 before the second one.
float GetFrameTime();
// Swaps per second over the second that ends with the last swap.
float GetFPS();

} // namespace video
} // namespace tovrak
