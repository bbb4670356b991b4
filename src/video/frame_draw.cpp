// Frame primitives: their vertices and texture coordinates.
#include <climits>
#include <cmath>

#include "video/frame.h"
#include "video/frame_submit.h"
#include "video/texture.h"
#include "video/video.h"

namespace tovrak::video {

namespace {

// Script coordinates can be anything; vertices past the int range are clamped, not wrapped.
int Offset(int a, long long b) {
    // Adding in long long keeps the sum exact until it is clamped: 2147483647 plus 1 stays
    // 2147483647 instead of turning negative.
    long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

// Both rectangles are inclusive: a 64 x 32 image accepts (0, 0, 63, 31) and refuses an x2 of 64.
// Callers return without drawing on false.
bool SectionInsideImage(const Texture &texture, const Rect &section) {
    return isValid(section) &&
           containsRect(Rect{0, 0, texture.width - 1, texture.height - 1}, section);
}

// Texture coordinates of a section: pixel positions over the storage size, in single precision.
struct SectionCoordinates {
    // s0 and t0 lie on the section's first pixel edge, s1 and t1 on the edge just past its last
    // pixel.
    float s0, t0, s1, t1;
};

// For the section (16, 8, 47, 23) in 128 x 64 storage, s0 is 16 / 128 = 0.125 and s1 adds 32 / 128
// to give 0.375; t0 is 8 / 64 = 0.125 and t1 adds 16 / 64 to give 0.375.
SectionCoordinates CoordinatesOf(const Rect &section, int storageWidth, int storageHeight) {
    float tw = static_cast<float>(storageWidth), th = static_cast<float>(storageHeight);
    SectionCoordinates c;
    c.s0 = static_cast<float>(section.x1) / tw;
    c.t0 = static_cast<float>(section.y1) / th;
    c.s1 = c.s0 + static_cast<float>(section.x2 - section.x1 + 1) / tw;
    c.t1 = c.t0 + static_cast<float>(section.y2 - section.y1 + 1) / th;
    return c;
}

// The corners of a w x h image under a transform, in the order of a Quad.
void TransformedCorners(const SpriteTransform &t, float w, float h, FrameVertexF (&out)[4]) {
    // Upright sprites are the common case and need no trigonometry.
    const double c = t.angle == 0 ? 1.0 : std::cos(static_cast<double>(t.angle));
    const double s = t.angle == 0 ? 0.0 : std::sin(static_cast<double>(t.angle));
    const double u[4] = {0, w, w, 0}, v[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        // The order is fixed: move the origin to zero, scale, rotate, then move to (x, y). A 32 x
        // 16 image at (100, 100) with origin (16, 8) and scale 2 has its top-left corner at (68,
        // 84). Turned by a quarter, that corner lands at (116, 68), which is clockwise with y
        // down. A negative scale mirrors about the origin.
        const double dx = (u[i] - t.originX) * t.scaleX, dy = (v[i] - t.originY) * t.scaleY;
        out[i].x = static_cast<float>(t.x + dx * c - dy * s);
        out[i].y = static_cast<float>(t.y + dx * s + dy * c);
    }
}

// st must list its corners in the order TransformedCorners writes them, or the image appears
// turned or twisted.
void SubmitTransformed(unsigned texture, const SpriteTransform &transform, float w, float h,
                       const float (&st)[4][2], RGBA mask) {
    FrameVertexF v[4];
    TransformedCorners(transform, w, h, v);
    for (int i = 0; i < 4; ++i) {
        v[i].s = st[i][0];
        v[i].t = st[i][1];
        v[i].color = mask;
    }
    SubmitFramePrimitiveF(PrimitiveKind::Quads, texture, v, 4);
}

} // namespace

void DrawPoint(Vertex at, RGBA color) {
    // Texture 0 means untextured, so the two zero texture coordinates have no effect here or in
    // the other plain primitives.
    FrameVertex v{at.x, at.y, 0, 0, color};
    SubmitFramePrimitive(PrimitiveKind::Points, 0, &v, 1);
}

void DrawLine(Vertex from, Vertex to, RGBA col1, RGBA col2) {
    FrameVertex v[2] = {{from.x, from.y, 0, 0, col1}, {to.x, to.y, 0, 0, col2}};
    SubmitFramePrimitive(PrimitiveKind::Lines, 0, v, 2);
}

void DrawTriangle(const Triangle &p, RGBA col1, RGBA col2, RGBA col3) {
    FrameVertex v[3] = {
        {p[0].x, p[0].y, 0, 0, col1}, {p[1].x, p[1].y, 0, 0, col2}, {p[2].x, p[2].y, 0, 0, col3}};
    SubmitFramePrimitive(PrimitiveKind::Triangles, 0, v, 3);
}

void DrawRect(const Rect &r, RGBA col1, RGBA col2, RGBA col3, RGBA col4) {
    // Without this test, an x2 of x1 - 3 would still submit a quad two pixels wide to the left of
    // x1.
    if (r.x2 < r.x1 || r.y2 < r.y1) return;
    // The exclusive outer edge makes the quad cover exactly the inclusive pixels.
    int right = Offset(r.x2, 1), bottom = Offset(r.y2, 1);
    // With x1 = 10 and x2 = 13 the edges are 10 and 14, which cover four pixels.
    FrameVertex v[4] = {{r.x1, r.y1, 0, 0, col1},
                        {right, r.y1, 0, 0, col2},
                        {right, bottom, 0, 0, col3},
                        {r.x1, bottom, 0, 0, col4}};
    SubmitFramePrimitive(PrimitiveKind::Quads, 0, v, 4);
}

void DrawImage(const Texture &texture, Vertex at, RGBA mask) {
    // The image may fill only part of its storage, so the far coordinates can be below 1: a 100 x
    // 60 image in 128 x 64 storage ends at s = 0.78125 and t = 0.9375.
    float s = static_cast<float>(texture.width) / static_cast<float>(texture.textureWidth);
    float t = static_cast<float>(texture.height) / static_cast<float>(texture.textureHeight);
    int right = Offset(at.x, texture.width), bottom = Offset(at.y, texture.height);
    Quad corners = {{{at.x, at.y}, {right, at.y}, {right, bottom}, {at.x, bottom}}};
    const float st[4][2] = {{0, 0}, {s, 0}, {s, t}, {0, t}};
    SubmitTexturedQuad(texture.name, corners, st, mask);
}

void DrawSubImage(const Texture &texture, const Rect &section, Vertex at, RGBA mask) {
    if (!SectionInsideImage(texture, section)) return;
    SectionCoordinates c = CoordinatesOf(section, texture.textureWidth, texture.textureHeight);
    // The quad is as large as the section, so one texel maps to one pixel before any frame
    // transform.
    int right = Offset(at.x, section.x2 - section.x1 + 1);
    int bottom = Offset(at.y, section.y2 - section.y1 + 1);
    Quad corners = {{{at.x, at.y}, {right, at.y}, {right, bottom}, {at.x, bottom}}};
    const float st[4][2] = {{c.s0, c.t0}, {c.s1, c.t0}, {c.s1, c.t1}, {c.s0, c.t1}};
    SubmitTexturedQuad(texture.name, corners, st, mask);
}

// The corners may form any shape. They are matched by index with the texture corners, so their
// order decides how the image is turned or mirrored.
void DrawImageQuad(const Texture &texture, const Quad &corners, RGBA mask) {
    float s = static_cast<float>(texture.width) / static_cast<float>(texture.textureWidth);
    float t = static_cast<float>(texture.height) / static_cast<float>(texture.textureHeight);
    const float st[4][2] = {{0, 0}, {s, 0}, {s, t}, {0, t}};
    SubmitTexturedQuad(texture.name, corners, st, mask);
}

void DrawSubImageQuad(const Texture &texture, const Rect &section, const Quad &corners, RGBA mask) {
    if (!SectionInsideImage(texture, section)) return;
    SectionCoordinates c = CoordinatesOf(section, texture.textureWidth, texture.textureHeight);
    const float st[4][2] = {{c.s0, c.t0}, {c.s1, c.t0}, {c.s1, c.t1}, {c.s0, c.t1}};
    SubmitTexturedQuad(texture.name, corners, st, mask);
}

void DrawTexturedTriangle(const Texture &texture, const Triangle &texturePoints,
                          const Triangle &vertices, RGBA mask) {
    // Points are divided by the storage size, not the image size. They name pixel edges: 0 to
    // texture.width spans the full image, while texture.width - 1 leaves out the last column.
    float tw = static_cast<float>(texture.textureWidth);
    float th = static_cast<float>(texture.textureHeight);
    FrameVertex v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = {vertices[i].x, vertices[i].y, static_cast<float>(texturePoints[i].x) / tw,
                static_cast<float>(texturePoints[i].y) / th, mask};
    SubmitFramePrimitive(PrimitiveKind::Triangles, texture.name, v, 3);
}

void DrawImageEx(const Texture &texture, const SpriteTransform &transform, RGBA mask) {
    float s = static_cast<float>(texture.width) / static_cast<float>(texture.textureWidth);
    float t = static_cast<float>(texture.height) / static_cast<float>(texture.textureHeight);
    const float st[4][2] = {{0, 0}, {s, 0}, {s, t}, {0, t}};
    // The unscaled image size goes in, because TransformedCorners applies the scale around the
    // origin.
    SubmitTransformed(texture.name, transform, static_cast<float>(texture.width),
                      static_cast<float>(texture.height), st, mask);
}

void DrawSubImageEx(const Texture &texture, const Rect &section, const SpriteTransform &transform,
                    RGBA mask) {
    if (!SectionInsideImage(texture, section)) return;
    SectionCoordinates c = CoordinatesOf(section, texture.textureWidth, texture.textureHeight);
    const float st[4][2] = {{c.s0, c.t0}, {c.s1, c.t0}, {c.s1, c.t1}, {c.s0, c.t1}};
    // Passing the section's size makes its own top-left corner the zero point of originX and
    // originY.
    SubmitTransformed(texture.name, transform, static_cast<float>(section.x2 - section.x1 + 1),
                      static_cast<float>(section.y2 - section.y1 + 1), st, mask);
}

void DrawCaptureQuad(const Quad &corners, const Rect &section, RGBA mask) {
    const CaptureTexture &capture = GetVideoState().captureTexture;
    // Zero sizes have to be caught here, since they become divisors in CoordinatesOf.
    if (capture.name == 0 || capture.width == 0 || capture.height == 0) return;
    if (!isValid(section) ||
        !containsRect(Rect{0, 0, capture.width - 1, capture.height - 1}, section))
        return;
    // The capture's width and height also serve as its storage size, so the full section runs from
    // 0 to exactly 1.
    SectionCoordinates c = CoordinatesOf(section, capture.width, capture.height);
    // Stored bottom-up: the top corners take the larger t.
    const float st[4][2] = {{c.s0, c.t1}, {c.s1, c.t1}, {c.s1, c.t0}, {c.s0, c.t0}};
    // Rows 0 to 9 of a 40-row capture are its lowest ten: t0 is 0 and t1 is 0.25, so the upper
    // corners get 0.25 and the lower ones 0.
    SubmitTexturedQuad(capture.name, corners, st, mask);
}

} // namespace tovrak::video
