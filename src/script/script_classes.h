// Registration routines of the classes the script host itself provides.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;

// Stream, then File deriving from it (failures are logged).
bool RegisterStreamClasses(HSQUIRRELVM v, Log &log);
// The core value and buffer classes; Blob needs Stream registered first.
bool RegisterCoreClasses(HSQUIRRELVM v, Log &log);

} // namespace tovrak
