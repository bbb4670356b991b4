// Compiles arbitrary source and runs what compiles with a bounded budget. What compiles must
// also survive a trip through a closure file: the reader has to accept all our compiler makes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <string>

#include "squirrel.h"

#include "limits_api.h"

namespace {

void Quiet(HSQUIRRELVM, const SQChar *, ...) {}
void QuietCompile(HSQUIRRELVM, const SQChar *, const SQChar *, SQInteger, SQInteger) {}

SQInteger Write(SQUserPointer up, SQUserPointer data, SQInteger size) {
    static_cast<std::string *>(up)->append(static_cast<const char *>(data), (size_t)size);
    return size;
}

struct Source {
    const std::string *s;
    size_t pos;
};

SQInteger Read(SQUserPointer up, SQUserPointer dst, SQInteger size) {
    auto *src = static_cast<Source *>(up);
    size_t n = std::min((size_t)size, src->s->size() - src->pos);
    std::memcpy(dst, src->s->data() + src->pos, n);
    src->pos += n;
    return (SQInteger)n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, Quiet, Quiet);
    sq_setcompilererrorhandler(v, QuietCompile);
    // debug info adds line instructions; try both layouts
    sq_enabledebuginfo(v, size % 2 ? SQTrue : SQFalse);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, (const char *)data, (SQInteger)size, "fuzz", SQFalse))) {
        std::string bytes;
        if (SQ_SUCCEEDED(sq_writeclosure(v, Write, &bytes))) {
            Source src{&bytes, 0};
            if (SQ_FAILED(sq_readclosure(v, Read, &src))) {
                sq_getlasterror(v);
                const SQChar *err = "";
                sq_getstring(v, -1, &err);
                std::fprintf(stderr, "compiled closure refused by the reader: %s\n", err);
                std::abort();
            }
            if (src.pos != bytes.size()) std::abort();
            sq_pop(v, 1);
        }
        // run it for a bounded amount of work: every error must be a script error
        sqi_setexecutionbudget(v, 4000);
        sqi_setmaxstringlength(v, 1 << 20);
        sq_pushroottable(v);
        sq_call(v, 1, SQFalse, SQFalse);
    }
    sq_close(v);
    return 0;
}
