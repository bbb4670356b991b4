// The primitive queue: client-side vertex arrays drawn in runs, and the statistics of a frame.
// Between flushes GL holds what immediate-mode drawing left there: texturing disabled, no
// client arrays enabled.
#include <memory>
#include <vector>

#include "video/testing.h"
#include "video/video_internal.h"
#include "video/frame_submit.h"
#include "video/frame_transform.h"
#include "video/gl.h"

namespace tovrak::video {

namespace {

// 512 KB, 4096 quads: the software rasteriser here draws a frame faster in runs of this
// size than in one long one (measured with scripts/bench sprites).
constexpr int kCapacity = 1 << 14;

// Colours go to GL as floats: the driver converts byte colour arrays by another rounding than
// glColor4ub, which shifts gradients by one step here and there.
struct QueuedVertex {
    float x, y;
    float s, t;
    float color[4];
};

struct ColourTable {
    float value[256];
    ColourTable() {
        for (int i = 0; i < 256; ++i)
            value[i] = static_cast<float>(i) / 255.0f;
    }
};
const ColourTable kColour;

inline void Store(QueuedVertex &out, float x, float y, float s, float t, RGBA c) {
    out.x = x;
    out.y = y;
    out.s = s;
    out.t = t;
    out.color[0] = kColour.value[c.red];
    out.color[1] = kColour.value[c.green];
    out.color[2] = kColour.value[c.blue];
    out.color[3] = kColour.value[c.alpha];
}

struct Run {
    PrimitiveKind kind;
    unsigned texture;
    int first;
    int count;
};

struct Queue {
    std::unique_ptr<QueuedVertex[]> vertices;
    int used = 0;
    std::vector<Run> runs;
    bool batching = true;
    FrameStats current;
    FrameStats last;
};

Queue g_queue;

GLenum GlMode(PrimitiveKind kind) {
    switch (kind) {
    case PrimitiveKind::Points: return GL_POINTS;
    case PrimitiveKind::Lines: return GL_LINES;
    case PrimitiveKind::Triangles: return GL_TRIANGLES;
    case PrimitiveKind::Quads: return GL_QUADS;
    }
    return GL_POINTS;
}

// Room for count more vertices in a run of this kind and texture.
QueuedVertex *Reserve(PrimitiveKind kind, unsigned texture, int count) {
    Queue &q = g_queue;
    if (!q.vertices) q.vertices.reset(new QueuedVertex[kCapacity]);
    if (q.used + count > kCapacity) FlushFramePrimitives();
    ++q.current.primitives;
    if (q.runs.empty() || q.runs.back().kind != kind || q.runs.back().texture != texture)
        q.runs.push_back(Run{kind, texture, q.used, 0});
    q.runs.back().count += count;
    QueuedVertex *at = &q.vertices[q.used];
    q.used += count;
    return at;
}

// Under a frame transform the queued vertices are already in window pixels; without one the
// loops below never come here, so the identity path does no per-vertex work.
void TransformQueued(QueuedVertex *out, int count) {
    const FrameTransform &m = GetFrameTransform();
    for (int i = 0; i < count; ++i) {
        const double x = out[i].x, y = out[i].y;
        out[i].x = static_cast<float>(m.a * x + m.c * y + m.tx);
        out[i].y = static_cast<float>(m.b * x + m.d * y + m.ty);
    }
}

void Submitted(QueuedVertex *out, int count) {
    if (!IsFrameTransformIdentity()) TransformQueued(out, count);
    if (!g_queue.batching) FlushFramePrimitives();
}

} // namespace

void SubmitFramePrimitive(PrimitiveKind kind, unsigned texture, const FrameVertex *vertices,
                          int count) {
    QueuedVertex *out = Reserve(kind, texture, count);
    // GL turns integer vertices into floats the same way.
    for (int i = 0; i < count; ++i)
        Store(out[i], static_cast<float>(vertices[i].x), static_cast<float>(vertices[i].y),
              vertices[i].s, vertices[i].t, texture ? vertices[0].color : vertices[i].color);
    Submitted(out, count);
}

void SubmitFramePrimitiveF(PrimitiveKind kind, unsigned texture, const FrameVertexF *vertices,
                           int count) {
    QueuedVertex *out = Reserve(kind, texture, count);
    for (int i = 0; i < count; ++i)
        Store(out[i], vertices[i].x, vertices[i].y, vertices[i].s, vertices[i].t,
              texture ? vertices[0].color : vertices[i].color);
    Submitted(out, count);
}

void SubmitTexturedQuad(unsigned texture, const Quad &corners, const float (&st)[4][2], RGBA mask) {
    QueuedVertex *out = Reserve(PrimitiveKind::Quads, texture, 4);
    for (int i = 0; i < 4; ++i)
        Store(out[i], static_cast<float>(corners[i].x), static_cast<float>(corners[i].y), st[i][0],
              st[i][1], mask);
    Submitted(out, 4);
}

void FlushFramePrimitives() {
    Queue &q = g_queue;
    if (q.runs.empty()) return;
    const QueuedVertex *v = q.vertices.get();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(QueuedVertex), &v->x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(QueuedVertex), &v->s);
    glColorPointer(4, GL_FLOAT, sizeof(QueuedVertex), v->color);
    // Other code binds textures between flushes, so the binding is known only within one.
    unsigned bound = 0;
    bool textured = false;
    for (const Run &run : q.runs) {
        if (run.texture != 0) {
            if (run.texture != bound) {
                glBindTexture(GL_TEXTURE_2D, run.texture);
                bound = run.texture;
                ++q.current.textureSwitches;
            }
            if (!textured) glEnable(GL_TEXTURE_2D);
            textured = true;
        } else if (textured) {
            glDisable(GL_TEXTURE_2D);
            textured = false;
        }
        glDrawArrays(GlMode(run.kind), run.first, run.count);
        ++q.current.drawCalls;
    }
    if (textured) glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    q.runs.clear();
    q.used = 0;
}

void EndFrameStats() {
    g_queue.last = g_queue.current;
    g_queue.current = FrameStats();
}

void DiscardFramePrimitives() {
    g_queue.runs.clear();
    g_queue.used = 0;
    g_queue.current = FrameStats();
    g_queue.last = FrameStats();
}

FrameStats GetFrameStats() {
    return g_queue.last;
}

void SetFrameBatching(bool enabled) {
    FlushFramePrimitives();
    g_queue.batching = enabled;
}

} // namespace tovrak::video
