// Graphics script functions: colour packing, display modes, the window, the event queue, and
// the routine that installs the whole graphics interface.
#include "video/graphics_binding.h"

#include "graphics/canvas.h"
#include "graphics/canvas_binding.h"
#include "graphics/draw_arguments.h"
#include "script/binding.h"
#include "video/events.h"
#include "video/frame.h"
#include "video/frame_binding.h"
#include "video/frame_transform_binding.h"
#include "video/texture_binding.h"
#include "video/video.h"

#include <cstdint>

namespace tovrak {

namespace {

using namespace video;

// ---- colours --------------------------------------------------------------------------------

SQInteger CreateColor(HSQUIRRELVM v) {
    // Packs the components as 0xRRGGBBAA. Alpha may be left out and is then 255, so (255, 128, 0)
    // gives 0xFF8000FF. Values outside a byte wrap: 300 becomes 44 and -1 becomes 255.
    ScriptCall call(v);
    call.atLeast(3);
    SQInteger red = call.integer(1, "red");
    SQInteger green = call.integer(2, "green");
    SQInteger blue = call.integer(3, "blue");
    SQInteger alpha = call.integer(4, "alpha", 255);
    // One test after the last read covers the argument count and every component, so it has to
    // stay ahead of the packing.
    if (call.failed()) return call.result();
    // Each component keeps its low byte; nothing is clamped.
    const uint32_t color = (uint32_t(red) & 0xFF) << 24 | (uint32_t(green) & 0xFF) << 16 |
                           (uint32_t(blue) & 0xFF) << 8 | (uint32_t(alpha) & 0xFF);
    return ReturnInteger(v, static_cast<SQInteger>(color));
}

// Shift selects the component: 24 red, 16 green, 8 blue, 0 alpha, the reverse of CreateColor's
// layout. The cast to uint32_t comes before the shift so that a negative colour brings in no sign
// bits: -1 gives 255 for each component, and 0xFF8000FF shifted by 16 gives 0xFF80, whose low byte
// is 128.
template <int Shift> SQInteger Unpack(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    SQInteger color = call.integer(1, "color");
    if (call.failed()) return call.result();
    return ReturnInteger(v, static_cast<SQInteger>((static_cast<uint32_t>(color) >> Shift) & 0xFF));
}

// ---- display and window ---------------------------------------------------------------------

void PushModeTable(HSQUIRRELVM v, const DisplayMode &mode) {
    // The new table stays on top of the stack; the caller either returns it to the script or
    // appends it to an array.
    sq_newtable(v);
    SetIntegerSlot(v, "width", mode.width);
    SetIntegerSlot(v, "height", mode.height);
}

SQInteger GetDefaultDisplayMode(HSQUIRRELVM v) {
    PushModeTable(v, GetVideoState().defaultMode);
    return 1;
}

SQInteger EnumerateDisplayModes(HSQUIRRELVM v) {
    sq_newarray(v, 0);
    for (const DisplayMode &mode : GetVideoState().displayModes) {
        // With the mode table on top the array sits at -2. sq_arrayappend pops the table, which
        // leaves the array on top for the next round and for the return. With no modes the script
        // gets an empty array, not null.
        PushModeTable(v, mode);
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger SetWindowModeFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(3);
    SQInteger width = call.integer(1, "width");
    SQInteger height = call.integer(2, "height");
    bool fullScreen = call.boolean(3, "fullScreen");
    // CheckSize runs only when all arguments were read, because || stops at the first failure.
    // Both kinds of error leave through call.result(), and the narrowing casts to int below come
    // after the size check.
    if (call.failed() || !CheckSize(call, width, height)) return call.result();
    if (!SetWindowMode(static_cast<int>(width), static_cast<int>(height), fullScreen))
        return call.fail("Could not set window mode");
    return ReturnNothing();
}

SQInteger GetWindowWidth(HSQUIRRELVM v) {
    return ReturnInteger(v, GetVideoState().width);
}

SQInteger GetWindowHeight(HSQUIRRELVM v) {
    return ReturnInteger(v, GetVideoState().height);
}

SQInteger IsWindowFullScreen(HSQUIRRELVM v) {
    return ReturnBool(v, GetVideoState().fullScreen);
}

SQInteger GetWindowTitle(HSQUIRRELVM v) {
    const std::string &title = GetVideoState().title;
    // The length is passed along with the pointer, so the string's end does not depend on a
    // terminating zero.
    return ReturnString(v, title.c_str(), static_cast<SQInteger>(title.size()));
}

SQInteger SetWindowTitleFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    SQInteger length = 0;
    const char *title = call.string(1, "title", &length);
    if (call.failed()) return call.result();
    // Built from pointer and length, so a zero byte inside the script string does not cut the
    // title here.
    SetWindowTitle(std::string(title, static_cast<size_t>(length)));
    return ReturnNothing();
}

SQInteger SetWindowIconFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    Canvas *icon = call.ref<Canvas>(1, "icon", kCanvasClass);
    if (call.failed()) return call.result();
    // The pixels are copied into a surface of their own, so the script may change or release the
    // canvas afterwards.
    SetWindowIcon(*icon);
    return ReturnNothing();
}

SQInteger SetVSyncFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    bool on = call.boolean(1, "on");
    if (call.failed()) return call.result();
    // The script receives SetVSync's result, which need not equal the value it asked for; GetVSync
    // reads the stored state instead.
    return ReturnBool(v, SetVSync(on));
}

SQInteger GetVSync(HSQUIRRELVM v) {
    return ReturnBool(v, GetVideoState().vsync);
}

// ---- window events --------------------------------------------------------------------------

SQInteger PeekWindowEvent(HSQUIRRELVM v) {
    ScriptCall call(v);
    // The argument is optional: without it -1 goes to HasWindowEvent in place of an event type.
    // Peeking hands out a bool only; the event's data comes from GetWindowEvent.
    SQInteger type = call.integer(1, "event", -1);
    if (call.failed()) return call.result();
    return ReturnBool(v, HasWindowEvent(static_cast<int>(type)));
}

SQInteger GetWindowEvent(HSQUIRRELVM v) {
    // Takes one event off the queue and turns it into a table, or returns null when there is none,
    // so a script can loop until null. Each table has "type"; the other slots depend on it, since
    // data1 and data2 mean a key and a repeat flag for a key press but x and y for mouse motion.
    WindowEvent event;
    if (!PopWindowEvent(event)) return ReturnNull(v);
    sq_newtable(v);
    SetIntegerSlot(v, "type", event.type);
    switch (event.type) {
    case WE_KEY_PRESS:
        SetIntegerSlot(v, "key", event.data1);
        SetBoolSlot(v, "repeat", event.data2 != 0);
        break;
    case WE_KEY_RELEASE: SetIntegerSlot(v, "key", event.data1); break;
    case WE_MOUSE_BUTTON_PRESS:
    case WE_MOUSE_BUTTON_RELEASE: SetIntegerSlot(v, "button", event.data1); break;
    case WE_MOUSE_MOTION:
        SetIntegerSlot(v, "x", event.data1);
        SetIntegerSlot(v, "y", event.data2);
        break;
    case WE_MOUSE_WHEEL_MOTION: SetIntegerSlot(v, "delta", event.data1); break;
    case WE_WINDOW_CLOSE: break;
    case WE_TEXT_INPUT: SetStringSlot(v, "text", event.text.data()); break;
    case WE_GAMEPAD_CONNECTED:
    case WE_GAMEPAD_DISCONNECTED: SetIntegerSlot(v, "joy", event.data1); break;
    // The half-built table is popped before the error is raised. The event has already left the
    // queue by then and is lost, so a new event type needs its own case above.
    default: sq_poptop(v); return ThrowScriptError("Unrecognized event type");
    }
    return 1;
}

// Maps script names to native functions. Getter and Method wrap plain C++ functions that need no
// argument handling here; the others read their own arguments. kEndOfFunctions has to stay last,
// as it marks the end of the table.
const ScriptFunction kGraphicsFunctions[] = {
    {"CreateColor", CreateColor},
    {"UnpackRed", Unpack<24>},
    {"UnpackGreen", Unpack<16>},
    {"UnpackBlue", Unpack<8>},
    {"UnpackAlpha", Unpack<0>},
    {"GetDefaultDisplayMode", GetDefaultDisplayMode},
    {"EnumerateDisplayModes", EnumerateDisplayModes},
    {"SetWindowMode", SetWindowModeFunction},
    {"GetWindowWidth", GetWindowWidth},
    {"GetWindowHeight", GetWindowHeight},
    {"IsWindowFullScreen", IsWindowFullScreen},
    {"IsWindowActive", Getter<IsWindowActive>},
    {"GetWindowTitle", GetWindowTitle},
    {"SetWindowTitle", SetWindowTitleFunction},
    {"SetWindowIcon", SetWindowIconFunction},
    {"SwapWindowBuffers", Method<SwapFrame>},
    {"SetVSync", SetVSyncFunction},
    {"GetVSync", GetVSync},
    {"GetFrameTime", Getter<GetFrameTime>},
    {"GetFPS", Getter<GetFPS>},
    {"PeekWindowEvent", PeekWindowEvent},
    {"GetWindowEvent", GetWindowEvent},
    {"ClearWindowEvents", Method<ClearWindowEventQueue>},
    kEndOfFunctions,
};

// The colours use CreateColor's layout with alpha 255. WHITE is -1 because all 32 bits are set.
// RED and YELLOW have the top bit set, so they are written as unsigned and cast; where SQInteger
// has 32 bits they become negative, which the Unpack functions undo with their own cast.
const ScriptConstant kGraphicsConstants[] = {
    IntConstant("BLACK", 0x000000FF),
    IntConstant("WHITE", -1),
    IntConstant("RED", static_cast<SQInteger>(0xFF0000FFu)),
    IntConstant("GREEN", 0x00FF00FF),
    IntConstant("BLUE", 0x0000FFFF),
    IntConstant("YELLOW", static_cast<SQInteger>(0xFFFF00FFu)),
    IntConstant("WE_KEY_PRESS", WE_KEY_PRESS),
    IntConstant("WE_KEY_RELEASE", WE_KEY_RELEASE),
    IntConstant("WE_MOUSE_BUTTON_PRESS", WE_MOUSE_BUTTON_PRESS),
    IntConstant("WE_MOUSE_BUTTON_RELEASE", WE_MOUSE_BUTTON_RELEASE),
    IntConstant("WE_MOUSE_MOTION", WE_MOUSE_MOTION),
    IntConstant("WE_MOUSE_WHEEL_MOTION", WE_MOUSE_WHEEL_MOTION),
    IntConstant("WE_WINDOW_CLOSE", WE_WINDOW_CLOSE),
    IntConstant("WE_TEXT_INPUT", WE_TEXT_INPUT),
    IntConstant("WE_GAMEPAD_CONNECTED", WE_GAMEPAD_CONNECTED),
    IntConstant("WE_GAMEPAD_DISCONNECTED", WE_GAMEPAD_DISCONNECTED),
    kEndOfConstants,
};

// Gives one "BM_" constant per blend mode in the list. The variadic part swallows the columns not
// needed here, and the comma is part of the macro, which is why kEndOfConstants can follow the
// list directly.
#define TOVRAK_BLEND_CONSTANT(NAME, ...) IntConstant("BM_" #NAME, BM_##NAME),
const ScriptConstant kBlendConstants[] = {TOVRAK_BLEND_MODES(TOVRAK_BLEND_CONSTANT)
                                              kEndOfConstants};
#undef TOVRAK_BLEND_CONSTANT

} // namespace

// Every step runs after a failed one too, so that the rest of the interface is there.
bool RegisterGraphicsApi(HSQUIRRELVM v, Log &) {
    bool ok = RegisterCanvasClass(v);
    // The call stands to the left of && on purpose: with ok first, an earlier failure would
    // short-circuit and skip this registration. Once ok is false it stays false to the end.
    ok = RegisterTextureClass(v) && ok;
    ok = RegisterGlobalFunctions(v, kGraphicsFunctions) && ok;
    ok = RegisterGlobalFunctions(v, kFrameFunctions) && ok;
    ok = RegisterGlobalFunctions(v, kFrameTransformFunctions) && ok;
    ok = RegisterGlobalConstants(v, kGraphicsConstants) && ok;
    ok = RegisterGlobalConstants(v, kBlendConstants) && ok;
    return ok;
}

} // namespace tovrak
