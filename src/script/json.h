// JSON text to and from script values: compact text out, strict RFC 8259 text in.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;

// Containers nested deeper than this are refused both ways. Neither direction recurses on the
// native stack; the limit keeps their own frame stacks and the text bounded.
constexpr int kMaxJsonDepth = 10000;

// Pushes the JSON text of the value at idx. On failure (an unsupported type or a non-string
// key anywhere inside, a cycle, a non-finite float, too deep) nothing is pushed and the stack
// is as it was.
bool StringifyValue(HSQUIRRELVM v, SQInteger idx);

// Pushes the value of text, which must be exactly one JSON value with optional whitespace
// around it. On failure the stack is as it was; running out of memory throws std::bad_alloc,
// the stack as it was too (both ways).
bool ParseJSON(HSQUIRRELVM v, const char *text, SQInteger length);

// JSONStringify and JSONParse in the root table.
bool RegisterJsonFunctions(HSQUIRRELVM v, Log &log);

} // namespace tovrak
