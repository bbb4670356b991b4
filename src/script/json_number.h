// Numbers as JSON text, both ways, apart from the VM's values so that they can be tested alone.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct JsonNumber {
    bool integer = true;
    SQInteger i = 0;
    SQFloat f = 0;
};

// The number at cursor, which moves past it. Integers of 32 bits stay integers, larger ones
// and everything with a fraction or an exponent become floats; false for a malformed number
// or a magnitude beyond the largest float (an infinity could not be written back).
bool ReadJsonNumber(const char *&cursor, const char *end, JsonNumber &out);

// A finite float in the general format with 6 significant digits, as a C++ output stream
// writes it; out has room for 32 bytes. Returns the end of the text.
char *WriteJsonFloat(char *out, SQFloat value);

} // namespace tovrak
