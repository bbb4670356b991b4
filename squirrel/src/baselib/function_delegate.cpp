// Default delegates of functions (script and native closures) and generators.
#include "baselib/baselib.h"
#include "baselib/util.h"
#include "baselib/vm_services.h"

namespace {

using namespace sqbase;

// A native called through call or acall fails without the error handler hearing of it, as in
// the reference.
SQBool handler_hears(HSQUIRRELVM v, SQBool raiseerror) {
    return raiseerror && sq_gettype(v, 1) == OT_CLOSURE ? SQTrue : SQFalse;
}

// f.call(this, args...) and f.pcall(...): everything after the function is passed on, so
// f.call() makes a call with no `this` at all and the callee reports the count.
SQInteger call_with_stack_args(HSQUIRRELVM v, SQBool raiseerror) {
    raiseerror = handler_hears(v, raiseerror);
    SQInteger top = sq_gettop(v);
    for (SQInteger i = 1; i <= top; ++i)
        sq_push(v, i);
    return SQ_SUCCEEDED(sq_call(v, top - 1, SQTrue, raiseerror)) ? 1 : SQ_ERROR;
}

SQInteger closure_call(HSQUIRRELVM v) {
    return call_with_stack_args(v, SQTrue);
}
// pcall only keeps the error handler out; the error still reaches the caller.
SQInteger closure_pcall(HSQUIRRELVM v) {
    return call_with_stack_args(v, SQFalse);
}

SQInteger call_with_array_args(HSQUIRRELVM v, SQBool raiseerror) {
    raiseerror = handler_hears(v, raiseerror);
    SQInteger n = sq_getsize(v, 2);
    sq_push(v, 1);
    for (SQInteger i = 0; i < n; ++i)
        push_element(v, 2, i);
    return SQ_SUCCEEDED(sq_call(v, n, SQTrue, raiseerror)) ? 1 : SQ_ERROR;
}

SQInteger closure_acall(HSQUIRRELVM v) {
    return call_with_array_args(v, SQTrue);
}
SQInteger closure_pacall(HSQUIRRELVM v) {
    return call_with_array_args(v, SQFalse);
}

SQInteger generator_getstatus(HSQUIRRELVM v) {
    const SQChar *status = sqi_generatorstatus(v, 1);
    if (!status) return sq_throwerror(v, "wrong parameter");
    sq_pushstring(v, status, -1);
    return 1;
}

} // namespace

const SQRegFunction sq_closure_delegate[] = {
    {"call", closure_call, -1, "c"},
    {"pcall", closure_pcall, -1, "c"},
    {"acall", closure_acall, 2, "ca"},
    {"pacall", closure_pacall, 2, "ca"},
    {"weakref", weakref, 1, nullptr},
    {"tostring", tostring, 1, "."},
    {"bindenv", pushes_result<sq_bindenv>, 2, "cx|y|t"},
    {"getinfos", pushes_result<sqi_getinfos>, 1, "c"},
    {"getroot", pushes_result<sq_getclosureroot>, 1, "c"},
    {"setroot", returns_object<sq_setclosureroot>, 2, "ct"},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction sq_generator_delegate[] = {
    {"getstatus", generator_getstatus, 1, "g"},
    {"weakref", weakref, 1, nullptr},
    {"tostring", tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};
