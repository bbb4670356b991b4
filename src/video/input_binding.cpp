/*
 * Exposes the live keyboard and mouse state to scripts. Templates produce the native functions:
 * one shape reads a code and asks a query, the other reads a bool and calls a setter. Two
 * terminated tables bind these to script names, and the registration routine installs functions
 * first, then constants.
 */
#include "video/input_binding.h"

#include "video/events.h"
#include "video/input_state.h"
#include "video/keymap.h"

namespace tovrak {

namespace {

using namespace video;

// Named arrays because a string literal cannot be a template argument, while an array with static
// storage can.
constexpr char kKeyArgument[] = "key";
constexpr char kButtonArgument[] = "button";

// Whether the key or button of that code is held.
template <const char *Name, bool (*Query)(int)> SQInteger Held(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQInteger code = call.integer(1, Name);
    if (call.failed()) return call.result();
    return ReturnBool(v, Query(static_cast<int>(code)));
}

// A table shaped like a motion event's, in the same integer pixels.
SQInteger MousePositionTable(HSQUIRRELVM v) {
    const MousePosition position = GetMousePosition();
    sq_newtable(v);
    SetIntegerSlot(v, "x", position.x);
    SetIntegerSlot(v, "y", position.y);
    return 1;
}

// Reading empties the stored total: after one notch the first call gives 1.0 and a second call
// without new motion gives 0.
SQInteger MouseWheel(HSQUIRRELVM v) {
    return ReturnFloat(v, static_cast<SQFloat>(TakeMouseWheel()));
}

// The switches take one bool.
template <void (*Set)(bool)> SQInteger Switch(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const bool on = call.boolean(1, "on");
    if (call.failed()) return call.result();
    Set(on);
    return ReturnNothing();
}

} // namespace

// External although const, because the header included above declares it extern.
const ScriptFunction kKeyboardMouseFunctions[] = {
    {"IsKeyDown", Held<kKeyArgument, IsKeyDown>},
    {"IsMouseButtonDown", Held<kButtonArgument, IsMouseButtonDown>},
    {"GetMousePosition", MousePositionTable},
    {"GetMouseWheel", MouseWheel},
    {"SetKeyRepeat", Switch<SetKeyRepeat>},
    {"StartTextInput", Method<StartTextInput>},
    {"StopTextInput", Method<StopTextInput>},
    {"ShowMouseCursor", Switch<ShowMouseCursor>},
    kEndOfFunctions,
};

const ScriptConstant kKeyboardMouseConstants[] = {
#define TOVRAK_KEY_CONSTANT(name, code, virtualKey, scancode) IntConstant("KEY_" #name, KEY_##name),
    TOVRAK_KEYS(TOVRAK_KEY_CONSTANT)
#undef TOVRAK_KEY_CONSTANT
        IntConstant("MOUSE_BUTTON_LEFT", MOUSE_BUTTON_LEFT),
    IntConstant("MOUSE_BUTTON_MIDDLE", MOUSE_BUTTON_MIDDLE),
    IntConstant("MOUSE_BUTTON_RIGHT", MOUSE_BUTTON_RIGHT),
    IntConstant("MOUSE_BUTTON_X1", MOUSE_BUTTON_X1),
    IntConstant("MOUSE_BUTTON_X2", MOUSE_BUTTON_X2),
    kEndOfConstants,
};

bool RegisterKeyboardMouseApi(HSQUIRRELVM v, Log &) {
    // If the functions fail to register, && skips the constants.
    return RegisterGlobalFunctions(v, kKeyboardMouseFunctions) &&
           RegisterGlobalConstants(v, kKeyboardMouseConstants);
}

} // namespace tovrak
