// JSONParse over arbitrary text: the stack stays balanced, and whatever parses and can be
// written again must parse again.
#include "script/json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace tovrak;
    HSQUIRRELVM v = sq_open(1024);
    const SQInteger top = sq_gettop(v);
    if (ParseJSON(v, reinterpret_cast<const char *>(data), SQInteger(size))) {
        if (sq_gettop(v) != top + 1) std::abort();
        if (StringifyValue(v, -1)) {
            const SQChar *text = nullptr;
            SQInteger length = 0;
            if (SQ_FAILED(sq_getstringandsize(v, -1, &text, &length))) std::abort();
            if (!ParseJSON(v, text, length)) std::abort();
            if (sq_gettop(v) != top + 3) std::abort();
        } else if (sq_gettop(v) != top + 1) {
            std::abort();
        }
    } else if (sq_gettop(v) != top) {
        std::abort();
    }
    sq_close(v);
    return 0;
}
