// Registration routines of the functions the script host itself provides.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;

// Assert, the compile and evaluate functions, RequireScript, DumpObject and LoadObject.
bool RegisterScriptLoadingFunctions(HSQUIRRELVM v, Log &log);

} // namespace tovrak
