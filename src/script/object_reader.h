// The engine's binary format for script values: writing and reading one value.
#pragma once

#include <squirrel.h>

namespace tovrak {

class IStream;

// Writes the value at idx (negative counts from the top); false for values the format
// refuses or a short write (bytes already written stay).
bool WriteObject(HSQUIRRELVM v, SQInteger idx, IStream *stream);
// On success the object is on the top of the stack; on failure the stack is as it was.
bool ReadObject(HSQUIRRELVM v, IStream *stream);

} // namespace tovrak
