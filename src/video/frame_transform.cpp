// The frame transform and its stack.
#include "video/frame_transform.h"

#include <cmath>

namespace tovrak::video {

namespace {

struct TransformState {
    FrameTransform current;
    bool identity = true;
    FrameTransform saved[kFrameTransformDepth];
    int depth = 0;
};

TransformState g_transform;

void Changed() {
    const FrameTransform &m = g_transform.current;
    g_transform.identity = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == 0 && m.ty == 0;
}

// current = current * (p q r s u v), the right matrix acting first.
void Compose(double p, double q, double r, double s, double u, double v) {
    FrameTransform &m = g_transform.current;
    const FrameTransform o = m;
    m.a = o.a * p + o.c * q;
    m.b = o.b * p + o.d * q;
    m.c = o.a * r + o.c * s;
    m.d = o.b * r + o.d * s;
    m.tx = o.a * u + o.c * v + o.tx;
    m.ty = o.b * u + o.d * v + o.ty;
    Changed();
}

// Quarter turns are exact, so a turned pixel grid stays on the pixel grid; a script's single
// precision float carries a quarter turn only to a few millionths.
void CosSin(double angle, double &c, double &s) {
    const double quarters = angle / (M_PI / 2);
    const double whole = std::nearbyint(quarters);
    if (std::fabs(quarters - whole) < 2e-6) {
        static const double kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
        const int k = static_cast<int>(std::fmod(std::fmod(whole, 4) + 4, 4));
        c = kCos[k];
        s = kSin[k];
        return;
    }
    c = std::cos(angle);
    s = std::sin(angle);
}

} // namespace

const FrameTransform &GetFrameTransform() {
    return g_transform.current;
}

bool IsFrameTransformIdentity() {
    return g_transform.identity;
}

void TranslateFrameTransform(double x, double y) {
    Compose(1, 0, 0, 1, x, y);
}

void ScaleFrameTransform(double sx, double sy) {
    Compose(sx, 0, 0, sy, 0, 0);
}

void RotateFrameTransform(double angle) {
    double c, s;
    CosSin(angle, c, s);
    // y grows downward, so a positive angle turns clockwise on the screen.
    Compose(c, s, -s, c, 0, 0);
}

bool PushFrameTransform() {
    if (g_transform.depth == kFrameTransformDepth) return false;
    g_transform.saved[g_transform.depth++] = g_transform.current;
    return true;
}

bool PopFrameTransform() {
    if (g_transform.depth == 0) return false;
    g_transform.current = g_transform.saved[--g_transform.depth];
    Changed();
    return true;
}

void ResetFrameTransform() {
    g_transform.current = FrameTransform();
    g_transform.identity = true;
    g_transform.depth = 0;
}

FramePoint FrameToWindowPoint(FramePoint p) {
    const FrameTransform &m = g_transform.current;
    return FramePoint{m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

bool WindowToFramePoint(FramePoint p, FramePoint &out) {
    const FrameTransform &m = g_transform.current;
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0 || !std::isfinite(det)) return false;
    const double x = p.x - m.tx, y = p.y - m.ty;
    out = FramePoint{(m.d * x - m.c * y) / det, (m.a * y - m.b * x) / det};
    return true;
}

} // namespace tovrak::video
