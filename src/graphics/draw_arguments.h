// Script arguments of the drawing natives of canvases and the frame: colours, vertices and
// position-and-size groups, read in argument order with the standard messages.
#pragma once

#include "core/rect.h"
#include "graphics/color.h"
#include "script/binding.h"

namespace tovrak {

// A script Color integer as a pixel.
inline RGBA ToRGBA(SQInteger color) {
    return ColorToRGBA(static_cast<Color>(color));
}

inline RGBA ColorArg(ScriptCall &call, int arg, const char *name) {
    return ToRGBA(call.integer(arg, name));
}
// An optional trailing colour: the fallback when the argument is absent.
inline RGBA ColorArg(ScriptCall &call, int arg, const char *name, RGBA fallback) {
    return call.has(arg) ? ColorArg(call, arg, name) : fallback;
}

// Two integer arguments, x then y.
inline Vertex VertexArg(ScriptCall &call, int arg, const char *xName = "x",
                        const char *yName = "y") {
    const SQInteger x = call.integer(arg, xName);
    const SQInteger y = call.integer(arg + 1, yName);
    return Vertex{static_cast<int>(x), static_cast<int>(y)};
}

// Four integer arguments: a position, then "width" and "height". Nothing checks the size.
struct SizedArea {
    Vertex at;
    int width = 0;
    int height = 0;

    bool empty() const { return width < 1 || height < 1; }
    Rect rect() const { return RectFromSize(at.x, at.y, width, height); }
};

inline SizedArea SizedAreaArg(ScriptCall &call, int arg, const char *xName = "x",
                              const char *yName = "y") {
    SizedArea area;
    area.at = VertexArg(call, arg, xName, yName);
    area.width = static_cast<int>(call.integer(arg + 2, "width"));
    area.height = static_cast<int>(call.integer(arg + 3, "height"));
    return area;
}

// The size of a new image or window: false, with "Invalid width: N" or "Invalid height: N"
// raised, when a side is below 1.
inline bool CheckSize(ScriptCall &call, SQInteger width, SQInteger height) {
    if (width < 1)
        call.fail("Invalid width: %d", static_cast<int>(width));
    else if (height < 1)
        call.fail("Invalid height: %d", static_cast<int>(height));
    return width >= 1 && height >= 1;
}

} // namespace tovrak
