// Keyboard and mouse script functions, and the key and mouse-button constants of the events.
#pragma once

#include "script/binding.h"

namespace tovrak {

struct Log;

extern const ScriptFunction kKeyboardMouseFunctions[];
extern const ScriptConstant kKeyboardMouseConstants[];

// Installs both tables into the root table; the stack is left balanced.
bool RegisterKeyboardMouseApi(HSQUIRRELVM v, Log &log);

} // namespace tovrak
