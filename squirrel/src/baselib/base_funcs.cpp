// The global functions every VM has in its root table.
#include "baselib/baselib.h"
#include "baselib/util.h"

namespace {

using namespace sqbase;

// Large enough for anything a game builds; beyond it an allocation could only fail later.
constexpr SQInteger kMaxArraySize = 1 << 26;

// A handler or hook that is neither a function nor null is ignored: the old one stays.
bool callable_or_null(HSQUIRRELVM v, SQInteger idx) {
    const SQObjectType t = sq_gettype(v, idx);
    return t == OT_CLOSURE || t == OT_NATIVECLOSURE || t == OT_NULL;
}

// The row's exact count of 2 puts the handler on top of the stack, which is where
// sq_seterrorhandler takes it from.
SQInteger base_seterrorhandler(HSQUIRRELVM v) {
    if (callable_or_null(v, 2)) sq_seterrorhandler(v);
    return 0;
}

SQInteger base_setdebughook(HSQUIRRELVM v) {
    if (callable_or_null(v, 2)) sq_setdebughook(v);
    return 0;
}

SQInteger base_enabledebuginfo(HSQUIRRELVM v) {
    // sq_tobool applies script truthiness, so null, 0 and 0.0 turn debug info off like false does.
    SQBool on = SQFalse;
    sq_tobool(v, 2, &on);
    sq_enabledebuginfo(v, on);
    return 0;
}

SQInteger base_getstackinfos(HSQUIRRELVM v) {
    // Returning 0 tells the VM that nothing was pushed, so script receives null when there is no
    // information for that level.
    return push_stack_infos(v, arg_int(v, 2)) ? 1 : 0;
}

template <void (*Push)(HSQUIRRELVM)> SQInteger get_table(HSQUIRRELVM v) {
    Push(v);
    return 1;
}

// Installs the table at 2 and returns the one it replaces.
template <void (*Push)(HSQUIRRELVM), SQRESULT (*Set)(HSQUIRRELVM)>
SQInteger set_table(HSQUIRRELVM v) {
    // The order matters: the old table goes below the copy of the argument, Set pops only that
    // copy, and the old table is left on top as the return value.
    Push(v);
    sq_push(v, 2);
    if (SQ_FAILED(Set(v))) return SQ_ERROR;
    return 1;
}

SQInteger base_assert(HSQUIRRELVM v) {
    // Any value is accepted and judged by truthiness, so assert(0) and assert(null) fail just like
    // assert(false).
    SQBool ok = SQFalse;
    sq_tobool(v, 2, &ok);
    if (ok) return 0;
    if (sq_gettop(v) >= 3) {
        SQInteger msg = 3;
        SQObjectType t = sq_gettype(v, 3);
        // A function message is only built when the assertion fails.
        if (t == OT_CLOSURE || t == OT_NATIVECLOSURE) {
            // The function is called with the root table as its only argument, `this`. sq_call
            // pops that argument but leaves the function, so the result is on top. For
            // assert(false, f) the copy of f sits at 4 and the result at 5, making msg 5. An error
            // raised inside f replaces the assertion's own.
            sq_push(v, 3);
            sq_pushroottable(v);
            if (SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue))) return SQ_ERROR;
            msg = sq_gettop(v);
        }
        const SQChar *s = nullptr;
        // sq_tostring pushes the text, so it is read at -1 and not at msg. If the conversion
        // fails, its error is cleared and the generic message below is thrown instead.
        if (SQ_SUCCEEDED(sq_tostring(v, msg)) && SQ_SUCCEEDED(sq_getstring(v, -1, &s)))
            return sq_throwerror(v, s);
        sq_reseterror(v);
    }
    return sq_throwerror(v, "assertion failed");
}

SQInteger print_with(HSQUIRRELVM v, SQPRINTFUNCTION f) {
    const SQChar *s = nullptr;
    if (SQ_FAILED(sq_tostring(v, 2)) || SQ_FAILED(sq_getstring(v, -1, &s))) return SQ_ERROR;
    // The text goes through "%s" because a percent sign in it would otherwise be read as a format
    // directive. With no print function set the text is dropped, but the conversion above has
    // still run and can still fail.
    if (f) f(v, "%s", s);
    return 0;
}

SQInteger base_print(HSQUIRRELVM v) {
    return print_with(v, sq_getprintfunc(v));
}
SQInteger base_error(HSQUIRRELVM v) {
    return print_with(v, sq_geterrorfunc(v));
}

SQInteger base_compilestring(HSQUIRRELVM v) {
    const SQChar *src = nullptr, *name = "unnamedbuffer";
    SQInteger size = 0;
    sq_getstringandsize(v, 2, &src, &size);
    // The typemask ".ss" has already ensured strings at 2 and 3, so the results of these reads
    // need no check. Without a third slot the default name stays in place.
    if (sq_gettop(v) >= 3) sq_getstring(v, 3, &name);
    // SQFalse keeps the compiler's error handler from being called; the failure still reaches the
    // calling script as an error.
    return SQ_SUCCEEDED(sq_compilebuffer(v, src, size, name, SQFalse)) ? 1 : SQ_ERROR;
}

SQInteger base_newthread(HSQUIRRELVM v) {
    // A thread runs script code; the typemask cannot tell natives apart, so check here.
    if (sq_gettype(v, 2) != OT_CLOSURE)
        return sq_throwerror(v,
                             "parameter 1 has an invalid type 'function' ; expected: 'function'");
    // sq_newthread also pushes the thread on v, which makes it the return value. The function is
    // then copied from v to the new thread's own stack, where it waits to be started.
    HSQUIRRELVM thread = sq_newthread(v, 1024);
    if (!thread) return SQ_ERROR;
    sq_move(thread, v, 2);
    return 1;
}

SQInteger base_suspend(HSQUIRRELVM v) {
    // with no value, the one handed out is this, as the reference does
    if (sq_gettop(v) == 1) sq_push(v, 1);
    // The value from sq_suspendvm has to be returned unchanged, since it is what tells the VM to
    // suspend instead of finishing the call.
    return sq_suspendvm(v);
}

SQInteger base_array(HSQUIRRELVM v) {
    SQInteger size = arg_int(v, 2);
    // Both limits are checked before anything is allocated. The upper one is 1 << 26, or 67108864
    // slots, and that exact size is still accepted.
    if (size < 0) return sq_throwerror(v, "resizing to negative length");
    if (size > kMaxArraySize) return sq_throwerror(v, "not enough memory");
    if (sq_gettop(v) >= 3) {
        // Every slot shares the one fill object.
        sq_newarray(v, 0);
        // Pushing the fill value moves the array to -2, and the append pops the value again, so
        // the array is back on top for the next round and for the return.
        for (SQInteger i = 0; i < size; ++i) {
            sq_push(v, 3);
            sq_arrayappend(v, -2);
        }
    } else {
        sq_newarray(v, size);
    }
    return 1;
}

SQInteger base_type(HSQUIRRELVM v) {
    // Only the type tag is passed on, so a _typeof metamethod has no influence on the answer.
    sq_pushstring(v, raw_type_name(sq_gettype(v, 2)), -1);
    return 1;
}

SQInteger base_callee(HSQUIRRELVM v) {
    return SQ_SUCCEEDED(sq_getcallee(v)) ? 1 : SQ_ERROR;
}

SQInteger base_dummy(HSQUIRRELVM) {
    return 0;
}

SQInteger base_collectgarbage(HSQUIRRELVM v) {
    sq_pushinteger(v, sq_collectgarbage(v));
    return 1;
}

SQInteger base_resurrectunreachable(HSQUIRRELVM v) {
    return SQ_SUCCEEDED(sq_resurrectunreachable(v)) ? 1 : SQ_ERROR;
}

} // namespace

// Counts include `this`: a positive one is exact, a negative one is a minimum and 0 turns the
// check off. So -2 on "assert" requires the condition and leaves the message optional. The
// functions read their slots relying on these checks, so a row and its function must change
// together.
const SQRegFunction sq_base_funcs[] = {
    {"seterrorhandler", base_seterrorhandler, 2, nullptr},
    {"setdebughook", base_setdebughook, 2, nullptr},
    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
    {"getstackinfos", base_getstackinfos, 2, ".n"},
    {"getroottable", get_table<sq_pushroottable>, 1, nullptr},
    {"setroottable", set_table<sq_pushroottable, sq_setroottable>, 2, nullptr},
    {"getconsttable", get_table<sq_pushconsttable>, 1, nullptr},
    {"setconsttable", set_table<sq_pushconsttable, sq_setconsttable>, 2, nullptr},
    {"assert", base_assert, -2, nullptr},
    {"print", base_print, 2, nullptr},
    {"error", base_error, 2, nullptr},
    {"compilestring", base_compilestring, -2, ".ss"},
    {"newthread", base_newthread, 2, ".c"},
    {"suspend", base_suspend, -1, nullptr},
    {"array", base_array, -2, ".n"},
    {"type", base_type, 2, nullptr},
    {"callee", base_callee, 0, nullptr},
    {"dummy", base_dummy, 0, nullptr},
    {"collectgarbage", base_collectgarbage, 0, nullptr},
    {"resurrectunreachable", base_resurrectunreachable, 0, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

void sq_base_register_values(HSQUIRRELVM v) {
    sq_pushstring(v, "_version_", -1);
    sq_pushstring(v, SQUIRREL_VERSION, -1);
    // With key and value pushed the table is at -3. sq_newslot pops both, which brings the table
    // back to the top for the next entry.
    sq_newslot(v, -3, SQFalse);
    const struct {
        const SQChar *name;
        SQInteger value;
    } ints[] = {{"_versionnumber_", SQUIRREL_VERSION_NUMBER},
                {"_intsize_", static_cast<SQInteger>(sizeof(SQInteger))},
                {"_floatsize_", static_cast<SQInteger>(sizeof(SQFloat))},
                {"_charsize_", static_cast<SQInteger>(sizeof(SQChar))}};
    for (const auto &e : ints) {
        sq_pushstring(v, e.name, -1);
        sq_pushinteger(v, e.value);
        sq_newslot(v, -3, SQFalse);
    }
}
