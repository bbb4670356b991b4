// Default delegates of classes, instances and weak references.
#include "baselib/baselib.h"
#include "baselib/util.h"

namespace {

using namespace sqbase;

// newmember(key, value[, attributes[, static]]), through _newmember or not.
SQInteger add_member(HSQUIRRELVM v, bool raw) {
    // The key is checked before the stack is altered, so both the raw and the metamethod path
    // refuse null with the same message.
    if (sq_gettype(v, 2) == OT_NULL) return sq_throwerror(v, "null key");
    SQBool is_static = SQFalse;
    // The static flag must be read before the stack is cut to four slots, because that cut removes
    // slot 5.
    if (sq_gettop(v) >= 5) sq_tobool(v, 5, &is_static);
    // Both API calls expect key, value and attributes as the top three slots, so any surplus
    // arguments must go too.
    sq_settop(v, 4); // missing attributes read as null
    SQRESULT r = raw ? sq_rawnewmember(v, 1, is_static) : sq_newmember(v, 1, is_static);
    if (SQ_FAILED(r)) return SQ_ERROR;
    // Leaves the class itself as the result, whichever path added the member.
    sq_settop(v, 1);
    return 1;
}

SQInteger class_newmember(HSQUIRRELVM v) {
    return add_member(v, false);
}
SQInteger class_rawnewmember(HSQUIRRELVM v) {
    return add_member(v, true);
}

} // namespace

// The -3 on the two member rows guarantees class, key and value; attributes and the static flag
// stay optional, which is why add_member tests for them.
const SQRegFunction sq_class_delegate[] = {
    {"getattributes", pushes_result<sq_getattributes>, 2, "y."},
    // returns the attributes it replaces
    {"setattributes", pushes_result<sq_setattributes>, 3, "y.."},
    {"rawget", rawget, 2, "y"},
    {"rawset", rawset, 3, "y"},
    {"rawin", rawin, 2, "y"},
    {"weakref", weakref, 1, nullptr},
    {"tostring", tostring, 1, "."},
    {"instance", pushes_result<sq_createinstance>, 1, "y"},
    {"getbase", pushes_result<sq_getbase>, 1, "y"},
    {"newmember", class_newmember, -3, "y"},
    {"rawnewmember", class_rawnewmember, -3, "y"},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction sq_instance_delegate[] = {
    {"getclass", pushes_result<sq_getclass>, 1, "x"},
    {"rawget", rawget, 2, "x"},
    {"rawset", rawset, 3, "x"},
    {"rawin", rawin, 2, "x"},
    {"weakref", weakref, 1, nullptr},
    {"tostring", tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction sq_weakref_delegate[] = {
    {"ref", pushes_result<sq_getweakrefval>, 1, "r"},
    {"weakref", weakref, 1, nullptr},
    {"tostring", tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};
