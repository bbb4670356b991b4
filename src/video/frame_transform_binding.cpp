// Frame transform script functions over the natives of video/frame_transform.h.
#include "video/frame_transform_binding.h"

#include <cmath>

#include "video/frame_transform.h"

namespace tovrak::video {

namespace {

// A non-finite factor would turn every later vertex into NaN.
bool Finite(std::initializer_list<SQFloat> values) {
    for (SQFloat value : values)
        if (!std::isfinite(value)) return false;
    return true;
}

SQInteger TranslateFrame(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const SQFloat x = call.real(1, "x"), y = call.real(2, "y");
    // One check after both reads covers a wrong argument count as well as a bad x or y, before the
    // transform is touched.
    if (call.failed()) return call.result();
    if (!Finite({x, y})) return call.fail("Invalid frame translation");
    TranslateFrameTransform(x, y);
    return ReturnNothing();
}

SQInteger ScaleFrame(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(1);
    const SQFloat sx = call.real(1, "sx");
    // Without sy the scale is uniform: ScaleFrame(2) doubles both axes. Zero passes the finite
    // check, but WindowToFrame then fails, as the transform has no inverse.
    const SQFloat sy = call.real(2, "sy", sx);
    if (call.failed()) return call.result();
    if (!Finite({sx, sy})) return call.fail("Invalid frame scale");
    ScaleFrameTransform(sx, sy);
    return ReturnNothing();
}

SQInteger RotateFrame(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQFloat angle = call.real(1, "angle");
    if (call.failed()) return call.result();
    if (!Finite({angle})) return call.fail("Invalid frame angle");
    // In radians. A float close to a quarter turn, such as 1.5707964, is snapped to the exact one,
    // so no rounding creeps into the matrix.
    RotateFrameTransform(angle);
    return ReturnNothing();
}

SQInteger PushFrameTransformFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(0);
    if (call.failed()) return call.result();
    // With 64 transforms saved, the 65th push fails and leaves the current one as it is.
    if (!PushFrameTransform())
        return call.fail("Frame transform stack overflow (more than %d pushes)",
                         kFrameTransformDepth);
    return ReturnNothing();
}

SQInteger PopFrameTransformFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(0);
    if (call.failed()) return call.result();
    // SwapFrame empties the stack, so a push must be popped within the same frame; a pop after the
    // swap ends here.
    if (!PopFrameTransform()) return call.fail("Frame transform stack underflow (nothing pushed)");
    return ReturnNothing();
}

SQInteger ResetFrameTransformFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(0);
    if (call.failed()) return call.result();
    // Drops the saved transforms too, so a pop right after this is an error.
    ResetFrameTransform();
    return ReturnNothing();
}

// Expects the table on top of the stack. Key and value push it down to -3, and sq_newslot pops
// both, which leaves the table on top for the next call.
void SetFloatSlot(HSQUIRRELVM v, const char *name, double value) {
    sq_pushstring(v, name, -1);
    sq_pushfloat(v, static_cast<SQFloat>(value));
    sq_newslot(v, -3, SQFalse);
}

// The same {x, y} table as GetMousePosition, in floats: a mapped point falls between pixels.
SQInteger PushPoint(HSQUIRRELVM v, FramePoint p) {
    sq_newtable(v);
    SetFloatSlot(v, "x", p.x);
    SetFloatSlot(v, "y", p.y);
    // Tells Squirrel that one value, the table on top of the stack, is the result.
    return 1;
}

SQInteger FrameToWindow(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const SQFloat x = call.real(1, "x"), y = call.real(2, "y");
    if (call.failed()) return call.result();
    // After TranslateFrame(10, 0) and ScaleFrame(2), the point (5, 0) gives x = 2 * 5 + 10 = 20.
    return PushPoint(v, FrameToWindowPoint(FramePoint{x, y}));
}

SQInteger WindowToFrame(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const SQFloat x = call.real(1, "x"), y = call.real(2, "y");
    if (call.failed()) return call.result();
    FramePoint p;
    // The inverse of FrameToWindow: under that same transform, x = 20 returns to (20 - 10) / 2 =
    // 5. A zero determinant, as after ScaleFrame(2, 0), raises the error instead.
    if (!WindowToFramePoint(FramePoint{x, y}, p))
        return call.fail("Frame transform cannot be inverted");
    return PushPoint(v, p);
}

} // namespace

// A const array would be local to its source file; the extern declaration in the included header
// is what lets other files link to it.
const ScriptFunction kFrameTransformFunctions[] = {
    {"TranslateFrame", TranslateFrame},
    {"ScaleFrame", ScaleFrame},
    {"RotateFrame", RotateFrame},
    {"PushFrameTransform", PushFrameTransformFunction},
    {"PopFrameTransform", PopFrameTransformFunction},
    {"ResetFrameTransform", ResetFrameTransformFunction},
    {"FrameToWindow", FrameToWindow},
    {"WindowToFrame", WindowToFrame},
    kEndOfFunctions,
};

} // namespace tovrak::video
