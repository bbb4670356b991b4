// Natives that read a joystick number (and one more integer) and answer from a query: shared by
// the joystick and gamepad bindings. Prepare runs after the arguments are read, before the query.
#pragma once

#include "script/binding.h"

namespace tovrak {

inline bool NothingToPrepare(ScriptCall &) {
    return true;
}

// Query(joy), its answer as ReturnValue gives it (null for a missing name); the argument is named
// "joy".
template <auto Query, bool (*Prepare)(ScriptCall &) = NothingToPrepare>
SQInteger JoystickQuery(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQInteger joy = call.integer(1, "joy");
    if (call.failed() || !Prepare(call)) return call.result();
    return ReturnValue(v, Query(static_cast<int>(joy)));
}

// Query(joy, second); the second argument is named Name.
template <const char *Name, auto Query, bool (*Prepare)(ScriptCall &) = NothingToPrepare>
SQInteger JoystickPartQuery(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const SQInteger joy = call.integer(1, "joy");
    const SQInteger part = call.integer(2, Name);
    if (call.failed() || !Prepare(call)) return call.result();
    return ReturnValue(v, Query(static_cast<int>(joy), static_cast<int>(part)));
}

// The names of the second arguments.
inline constexpr char kButtonArgument[] = "button";
inline constexpr char kAxisArgument[] = "axis";
inline constexpr char kHatArgument[] = "hat";

} // namespace tovrak
