/*
 * Lets scripts ask whether a key or mouse button went down in the latest frame, by wrapping the
 * two press queries in one template that reads a code and returns a bool.
 */
#include "video/input_presses_binding.h"

#include "script/binding.h"
#include "video/input_presses.h"

namespace tovrak {

namespace {

// Serves as a template argument, which a string literal cannot be.
constexpr char kKeyArgument[] = "key";
constexpr char kButtonArgument[] = "button";

template <const char *Name, bool (*Query)(int)> SQInteger Pressed(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQInteger code = call.integer(1, Name);
    if (call.failed()) return call.result();
    return ReturnBool(v, Query(static_cast<int>(code)));
}

const ScriptFunction kPressFunctions[] = {
    {"IsKeyPressed", Pressed<kKeyArgument, video::WasKeyPressed>},
    {"IsMouseButtonPressed", Pressed<kButtonArgument, video::WasMouseButtonPressed>},
    kEndOfFunctions,
};

} // namespace

bool RegisterInputPressFunctions(HSQUIRRELVM v, Log &) {
    return RegisterGlobalFunctions(v, kPressFunctions);
}

} // namespace tovrak
