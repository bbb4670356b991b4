// IsKeyPressed and IsMouseButtonPressed: a press in the latest frame.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;

bool RegisterInputPressFunctions(HSQUIRRELVM v, Log &log);

} // namespace tovrak
