// The engine's binary format for script values: writing and reading one value.
#pragma once

#include <squirrel.h>

namespace tovrak {

class IStream;

// Writes the value at idx (negative counts from the top); false for values the format
// refuses or a short write (bytes already written stay).
bool WriteObject(HSQUIRRELVM v, SQInteger idx, IStream *stream);
// On success the object is on the top of the stack; on failure the stack is as it was.
// On failure the last script error says what was wrong with the data, unless a class's _load
// raised an error, which the VM has already recorded.
bool ReadObject(HSQUIRRELVM v, IStream *stream);
// True when the stream's next bytes are the marker of a written closure; the stream is put
// back where it was.
bool StartsWithClosure(IStream *stream);

} // namespace tovrak
