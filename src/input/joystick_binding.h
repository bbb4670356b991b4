// Script functions and constants over the joystick natives.
#pragma once

#include "script/binding.h"

namespace tovrak {

struct Log;

// The joystick functions in registration order, and the JOY_ constants.
extern const ScriptFunction kJoystickFunctions[];
extern const ScriptConstant kJoystickConstants[];

// Installs both tables into the root table; the stack is left balanced.
bool RegisterJoystickFunctions(HSQUIRRELVM v, Log &log);

} // namespace tovrak
