// The single path every frame primitive takes to the GL context. Today each primitive is drawn
// at once in immediate mode; a batching path can queue here instead, as long as it flushes
// before anything that changes or reads the frame state (FlushFramePrimitives).
#pragma once

#include "graphics/color.h"

namespace tovrak::video {

enum class PrimitiveKind { Points, Lines, Triangles, Quads };

struct FrameVertex {
    int x, y;
    float s, t; // texture coordinates; unused without a texture
    RGBA color; // per vertex untextured; the mask (the first vertex's) when textured
};

// texture 0 draws untextured.
void SubmitFramePrimitive(PrimitiveKind kind, unsigned texture, const FrameVertex *vertices,
                          int count);
void FlushFramePrimitives();

} // namespace tovrak::video
