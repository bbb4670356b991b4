// Registration routines of the functions and classes the script host itself provides.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;

// Assert, the compile and evaluate functions, RequireScript, DumpObject and LoadObject.
bool RegisterScriptLoadingFunctions(HSQUIRRELVM v, Log &log);
// Stream, then File deriving from it (failures are logged).
bool RegisterStreamClasses(HSQUIRRELVM v, Log &log);
// The core value and buffer classes: Rect, Vec2, then Blob, which needs Stream first.
bool RegisterCoreClasses(HSQUIRRELVM v, Log &log);
bool RegisterRectClass(HSQUIRRELVM v);
bool RegisterVec2Class(HSQUIRRELVM v);

} // namespace tovrak
