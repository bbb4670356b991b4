// ReadTextFile and WriteTextFile.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;

bool RegisterTextFileFunctions(HSQUIRRELVM v, Log &log);

} // namespace tovrak
