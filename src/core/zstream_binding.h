// The ZStream script class over the native zlib stream.
#pragma once

#include "script/binding.h"

namespace tovrak {

struct Log;
class ZStream;

template <> const ScriptClass &ScriptClassOf<ZStream>();

// The class "ZStream" in the registry and root tables.
bool RegisterZStreamClass(HSQUIRRELVM v, Log &log);

// The native object of a ZStream instance at idx, else null.
ZStream *GetZStream(HSQUIRRELVM v, SQInteger idx);

} // namespace tovrak
