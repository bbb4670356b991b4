// Loads arbitrary bytes as a closure file. Nothing runs; loading alone must be safe.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "squirrel.h"

#include "limits_api.h"

namespace {

void Quiet(HSQUIRRELVM, const SQChar *, ...) {}

struct Source {
    const uint8_t *data;
    size_t size, pos;
};

SQInteger Read(SQUserPointer up, SQUserPointer dst, SQInteger size) {
    auto *s = static_cast<Source *>(up);
    size_t n = (size_t)size < s->size - s->pos ? (size_t)size : s->size - s->pos;
    std::memcpy(dst, s->data + s->pos, n);
    s->pos += n;
    return (SQInteger)n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    HSQUIRRELVM v = sq_open(1024);
    Source s{data, size, 0};
    SQInteger top = sq_gettop(v);
    if (SQ_SUCCEEDED(sq_readclosure(v, Read, &s))) {
        if (sq_gettop(v) != top + 1 || sq_gettype(v, -1) != OT_CLOSURE) std::abort();
        // a closure that passed the reader's checks runs without crashing, for a bounded time
        sq_setprintfunc(v, Quiet, Quiet);
        sqi_setexecutionbudget(v, 4000);
        sqi_setmaxstringlength(v, 1 << 20);
        sq_pushroottable(v);
        sq_call(v, 1, SQFalse, SQFalse);
    } else if (sq_gettop(v) != top) {
        std::abort();
    }
    sq_close(v);
    return 0;
}
