// The script table Math over the Math natives.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;

// Seeds the generator and creates the table "Math" in the root table.
bool RegisterMathTable(HSQUIRRELVM v, Log &log);

} // namespace tovrak
