// The text part of the graphics interface: the Font class and DrawText.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;

bool RegisterTextApi(HSQUIRRELVM v, Log &log);

} // namespace tovrak
