// Math.clamp, Math.lerp and Math.randRange, added to the Math table.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;

// Runs after the Math table is registered; false when there is none.
bool RegisterMathHelpers(HSQUIRRELVM v, Log &log);

} // namespace tovrak
