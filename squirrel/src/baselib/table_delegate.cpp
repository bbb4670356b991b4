// Default delegate of tables.
#include "baselib/baselib.h"
#include "baselib/util.h"

namespace {

using namespace sqbase;

SQInteger table_rawdelete(HSQUIRRELVM v) {
    return SQ_SUCCEEDED(sq_rawdeleteslot(v, 1, SQTrue)) ? 1 : SQ_ERROR;
}

// Stack while iterating the table at 1 with the callback at 2: result at 3, iterator at 4,
// key at 5, value at 6.
constexpr SQInteger kResult = 3, kKey = 5, kValue = 6;

// Calls callback(key, value) with `this` = the table; leaves the result on top.
bool call_pair(HSQUIRRELVM v) {
    sq_push(v, 2);
    sq_push(v, 1);
    sq_push(v, kKey);
    sq_push(v, kValue);
    if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse))) return false;
    sq_remove(v, -2);
    return true;
}

SQInteger table_filter(HSQUIRRELVM v) {
    sq_settop(v, 2);
    sq_newtable(v);
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, 1))) {
        if (!call_pair(v)) return SQ_ERROR;
        SQBool keep = SQFalse;
        sq_tobool(v, -1, &keep);
        sq_pop(v, 1);
        if (keep) {
            sq_push(v, kKey);
            sq_push(v, kValue);
            sq_newslot(v, kResult, SQFalse);
        }
        sq_pop(v, 2);
    }
    sq_settop(v, kResult);
    return 1;
}

SQInteger table_map(HSQUIRRELVM v) {
    sq_settop(v, 2);
    SQInteger n = sq_getsize(v, 1);
    sq_newarray(v, n);
    sq_pushnull(v);
    for (SQInteger i = 0; SQ_SUCCEEDED(sq_next(v, 1)); ++i) {
        sq_pushinteger(v, i);
        if (!call_pair(v)) return SQ_ERROR;
        // Slots the callback added do not fit the result sized at the start.
        if (i < n)
            sq_rawset(v, kResult);
        else
            sq_pop(v, 2);
        sq_pop(v, 2);
    }
    sq_settop(v, kResult);
    return 1;
}

SQInteger collect(HSQUIRRELVM v, SQInteger which) {
    sq_settop(v, 1);
    sq_newarray(v, 0);
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, 1))) {
        sq_push(v, which);
        sq_arrayappend(v, 2);
        sq_pop(v, 2);
    }
    sq_settop(v, 2);
    return 1;
}

// Without the callback slot the key and value sit one lower.
SQInteger table_keys(HSQUIRRELVM v) {
    return collect(v, kKey - 1);
}
SQInteger table_values(HSQUIRRELVM v) {
    return collect(v, kValue - 1);
}

} // namespace

const SQRegFunction sq_table_delegate[] = {
    {"len", len, 1, "t"},
    {"rawget", rawget, 2, "t"},
    {"rawset", rawset, 3, "t"},
    {"rawdelete", table_rawdelete, 2, "t"},
    {"rawin", rawin, 2, "t"},
    {"weakref", weakref, 1, nullptr},
    {"tostring", tostring, 1, "."},
    {"clear", clear, 1, "."},
    {"setdelegate", returns_object<sq_setdelegate>, 2, ".t|o"},
    {"getdelegate", pushes_result<sq_getdelegate>, 1, "."},
    {"filter", table_filter, 2, "tc"},
    {"map", table_map, 2, "tc"},
    {"keys", table_keys, 1, "t"},
    {"values", table_values, 1, "t"},
    {nullptr, nullptr, 0, nullptr},
};
