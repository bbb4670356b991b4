// The system script functions: version, platform, per-frame update, sleep, ticks and time.
#pragma once

#include "script/binding.h"

namespace tovrak {

struct Log;

extern const ScriptFunction kSystemFunctions[];

// Installs the system functions into the root table; the stack is left balanced.
bool RegisterSystemFunctions(HSQUIRRELVM v, Log &log);

} // namespace tovrak
