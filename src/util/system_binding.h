// The system script functions: version, platform, per-frame update, sleep, ticks and time.
#pragma once

#include "script/binding.h"

namespace tovrak {

struct Log;

extern const ScriptFunction kSystemFunctions[];

// What UpdateSystem does after pumping the window messages (the engine's reload of changed
// scripts); false when it raised an error, which UpdateSystem passes on. Null for none.
using SystemUpdateHook = bool (*)(HSQUIRRELVM v);
void SetSystemUpdateHook(SystemUpdateHook hook);

// Installs the system functions into the root table; the stack is left balanced.
bool RegisterSystemFunctions(HSQUIRRELVM v, Log &log);

} // namespace tovrak
