// Default delegate of threads (coroutines made by newthread()).
#include "baselib/baselib.h"
#include "baselib/util.h"

namespace {

using namespace sqbase;

HSQUIRRELVM thread_at(HSQUIRRELVM v, SQInteger idx) {
    HSQUIRRELVM t = nullptr;
    if (SQ_FAILED(sq_getthread(v, idx, &t))) return nullptr;
    return t;
}

// Hands the thread's pending result to v. The thread keeps its function at stack slot 1 so
// that it can be called again once it is idle.
SQInteger take_result(HSQUIRRELVM v, HSQUIRRELVM t) {
    sq_move(v, t, -1);
    sq_pop(t, 1);
    if (sq_getvmstate(t) == SQ_VMSTATE_IDLE) sq_settop(t, 1);
    return 1;
}

// Re-raises the thread's error in v.
SQInteger take_error(HSQUIRRELVM v, HSQUIRRELVM t) {
    sq_getlasterror(t);
    sq_move(v, t, -1);
    sq_settop(t, 1);
    sq_throwobject(v);
    return SQ_ERROR;
}

SQInteger thread_call(HSQUIRRELVM v) {
    HSQUIRRELVM t = thread_at(v, 1);
    if (!t) return sq_throwerror(v, "wrong parameter");
    // Starting it again while it runs or waits in suspend() would pile a second run onto
    // its live frames.
    switch (sq_getvmstate(t)) {
    case SQ_VMSTATE_IDLE: break;
    case SQ_VMSTATE_SUSPENDED: return sq_throwerror(v, "cannot call a suspended thread");
    default: return sq_throwerror(v, "cannot call a running thread");
    }
    SQInteger top = sq_gettop(v);
    sq_pushroottable(t);
    for (SQInteger i = 2; i <= top; ++i)
        sq_move(t, v, i);
    if (SQ_FAILED(sq_call(t, top, SQTrue, SQTrue))) return take_error(v, t);
    return take_result(v, t);
}

// Refuses to wake a thread that is not waiting in suspend().
bool check_suspended(HSQUIRRELVM v, HSQUIRRELVM t) {
    switch (sq_getvmstate(t)) {
    case SQ_VMSTATE_SUSPENDED: return true;
    case SQ_VMSTATE_IDLE: sq_throwerror(v, "cannot wakeup a idle thread"); return false;
    default: sq_throwerror(v, "cannot wakeup a running thread"); return false;
    }
}

SQInteger thread_wakeup(HSQUIRRELVM v) {
    HSQUIRRELVM t = thread_at(v, 1);
    if (!t) return sq_throwerror(v, "wrong parameter");
    if (!check_suspended(v, t)) return SQ_ERROR;
    SQBool has_value = sq_gettop(v) >= 2 ? SQTrue : SQFalse;
    if (has_value) sq_move(t, v, 2);
    if (SQ_FAILED(sq_wakeupvm(t, has_value, SQTrue, SQTrue, SQFalse))) return take_error(v, t);
    return take_result(v, t);
}

SQInteger thread_wakeupthrow(HSQUIRRELVM v) {
    HSQUIRRELVM t = thread_at(v, 1);
    if (!t) return sq_throwerror(v, "wrong parameter");
    if (!check_suspended(v, t)) return SQ_ERROR;
    SQBool propagate = SQTrue;
    if (sq_gettop(v) >= 3) sq_getbool(v, 3, &propagate);
    sq_move(t, v, 2);
    sq_throwobject(t);
    if (SQ_FAILED(sq_wakeupvm(t, SQFalse, SQTrue, SQTrue, SQTrue))) {
        if (propagate) return take_error(v, t);
        sq_settop(t, 1);
        return 0;
    }
    return take_result(v, t);
}

SQInteger thread_getstatus(HSQUIRRELVM v) {
    HSQUIRRELVM t = thread_at(v, 1);
    if (!t) return sq_throwerror(v, "wrong parameter");
    switch (sq_getvmstate(t)) {
    case SQ_VMSTATE_IDLE: sq_pushstring(v, "idle", -1); break;
    case SQ_VMSTATE_RUNNING: sq_pushstring(v, "running", -1); break;
    case SQ_VMSTATE_SUSPENDED: sq_pushstring(v, "suspended", -1); break;
    default: return sq_throwerror(v, "internal VM error");
    }
    return 1;
}

SQInteger thread_getstackinfos(HSQUIRRELVM v) {
    HSQUIRRELVM t = thread_at(v, 1);
    if (!t) return sq_throwerror(v, "wrong parameter");
    SQInteger top = sq_gettop(t);
    bool found = push_stack_infos(t, arg_int(v, 2));
    if (found) sq_move(v, t, -1);
    sq_settop(t, top);
    return found ? 1 : 0;
}

} // namespace

const SQRegFunction sq_thread_delegate[] = {
    {"call", thread_call, -1, "v"},
    {"wakeup", thread_wakeup, -1, "v"},
    {"wakeupthrow", thread_wakeupthrow, -2, "v.b"},
    {"getstatus", thread_getstatus, 1, "v"},
    {"weakref", weakref, 1, nullptr},
    {"getstackinfos", thread_getstackinfos, 2, "vn"},
    {"tostring", tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};
