// Script functions and constants over the gamepad natives.
#pragma once

#include "script/binding.h"

namespace tovrak {

struct Log;

extern const ScriptFunction kGamepadFunctions[];
extern const ScriptConstant kGamepadConstants[];

// Installs both tables into the root table; the stack is left balanced.
bool RegisterGamepadFunctions(HSQUIRRELVM v, Log &log);

} // namespace tovrak
