// SetFrameRateLimit and GetFrameRateLimit.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;

bool RegisterFrameLimitFunctions(HSQUIRRELVM v, Log &log);

} // namespace tovrak
