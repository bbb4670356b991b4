// The single path every frame primitive takes to the GL context. Primitives are queued in
// client-side vertex arrays and drawn with one glDrawArrays per run sharing texture and
// primitive kind; anything that changes or reads the frame state flushes the queue first
// (FlushFramePrimitives), so what reaches the frame is the same as drawing each at once.
#pragma once

#include "graphics/color.h"
#include "video/frame.h"

namespace tovrak::video {

enum class PrimitiveKind { Points, Lines, Triangles, Quads };

struct FrameVertex {
    int x, y;
    float s, t; // texture coordinates; unused without a texture
    RGBA color; // per vertex untextured; the mask (the first vertex's) when textured
};

// A vertex at a fractional position, as the queue stores it; every vertex carries its colour.
struct FrameVertexF {
    float x, y;
    float s, t;
    RGBA color;
};

// texture 0 draws untextured.
void SubmitFramePrimitive(PrimitiveKind kind, unsigned texture, const FrameVertex *vertices,
                          int count);
void SubmitFramePrimitiveF(PrimitiveKind kind, unsigned texture, const FrameVertexF *vertices,
                           int count);
// One textured quad: corners top-left, top-right, bottom-right, bottom-left, their texture
// coordinates, and the mask.
void SubmitTexturedQuad(unsigned texture, const Quad &corners, const float (&st)[4][2], RGBA mask);
void FlushFramePrimitives();

} // namespace tovrak::video
