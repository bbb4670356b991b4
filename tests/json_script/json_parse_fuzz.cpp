// libFuzzer harness: any bytes either parse into a value that writes back as JSON text, or
// fail with the stack as it was.
#include "script/json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static HSQUIRRELVM v = sq_open(1024);
    const SQInteger top = sq_gettop(v);
    if (tovrak::ParseJSON(v, reinterpret_cast<const char *>(data), SQInteger(size))) {
        // Whatever was read can be written (nesting and numbers are within the limits).
        if (!tovrak::StringifyValue(v, -1)) std::abort();
        sq_pop(v, 2);
    }
    if (sq_gettop(v) != top) std::abort();
    return 0;
}
