// The file-system script functions over the script path queries.
#pragma once

#include "script/binding.h"

namespace tovrak {

struct Log;

extern const ScriptFunction kFileSystemFunctions[];

// Installs the functions into the root table; the stack is left balanced.
bool RegisterFileSystemFunctions(HSQUIRRELVM v, Log &log);

} // namespace tovrak
