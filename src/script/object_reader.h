// Reading one serialized object from a stream onto the VM stack.
#pragma once

#include <squirrel.h>

namespace tovrak {

class IStream;

// On success the object is on the top of the stack; on failure the stack is as it was.
bool ReadObject(HSQUIRRELVM v, IStream *stream);

} // namespace tovrak
