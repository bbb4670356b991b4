// The frame transform: an affine map from the coordinates drawing calls take to window pixels,
// applied to every vertex the frame queue receives. Identity by default; while it is the
// identity, vertices reach GL untouched. A stack of saved transforms lets a scene nest them.
#pragma once

namespace tovrak::video {

// window = (a x + c y + tx, b x + d y + ty)
struct FrameTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct FramePoint {
    double x, y;
};

constexpr int kFrameTransformDepth = 64; // saved transforms

const FrameTransform &GetFrameTransform();
bool IsFrameTransformIdentity();

// Each composes after the current transform: the newest operation applies first to what is
// drawn. Angles are radians, clockwise on the screen, as DrawImageEx turns.
void TranslateFrameTransform(double x, double y);
void ScaleFrameTransform(double sx, double sy);
void RotateFrameTransform(double angle);

// False when the stack is full, or empty; nothing changes then.
bool PushFrameTransform();
bool PopFrameTransform();
// The identity, with an empty stack.
void ResetFrameTransform();

FramePoint FrameToWindowPoint(FramePoint p);
// False when the transform squashes the frame onto a line or a point.
bool WindowToFramePoint(FramePoint p, FramePoint &out);

} // namespace tovrak::video
