// Helpers shared by the base library files: argument reading, conversions with the reference's
// observable rules, and the delegate methods several types share.
#ifndef SQ_BASELIB_UTIL_H
#define SQ_BASELIB_UTIL_H

#include "squirrel.h"

namespace sqbase {

// Integer value of the number or bool at idx (floats truncate as tointeger() does).
SQInteger arg_int(HSQUIRRELVM v, SQInteger idx);
// Float to integer as the x86 conversion does: out of range, NaN and inf give INT_MIN.
SQInteger float_to_int(SQFloat f);
// Parses a string as tointeger()/tofloat() do; false when no digits were found.
// *isfloat tells which of *i / *f holds the value.
bool parse_number(const SQChar *s, SQInteger base, bool *isfloat, SQInteger *i, SQFloat *f);
// The raw type name type() reports ("function" for script and native closures alike).
const SQChar *raw_type_name(SQObjectType t);
// The script operator `==` on two stack values (ints and floats compare by value).
bool values_equal(HSQUIRRELVM v, SQInteger idx1, SQInteger idx2);
// Resolves start/end arguments at 2 and 3 against len as slice() does; false with the error
// raised when they are invalid.
bool slice_range(HSQUIRRELVM v, SQInteger len, SQInteger *start, SQInteger *end);
// Reads element i of the array at idx onto the stack (null when out of range).
void push_element(HSQUIRRELVM v, SQInteger array_idx, SQInteger i);
// The element as stored: a weak reference stays one.
void push_stored_element(HSQUIRRELVM v, SQInteger array_idx, SQInteger i);
// Number of arguments to give an array callback (map/apply): 1 to 3, from the parameters
// the callback at idx declares. The reference misaligns its stack outside 1..3; we pass the
// documented arguments and let the call report a parameter-count error instead.
SQInteger callback_args(HSQUIRRELVM v, SQInteger idx);

// Pushes the {func, src, line, locals} table of call level `level` of v (0 is the running
// native); false, pushing nothing, if there is no such level.
bool push_stack_infos(HSQUIRRELVM v, SQInteger level);

// A method whose result is what the API call F on its object (at 1) pushes.
template <SQRESULT (*F)(HSQUIRRELVM, SQInteger)> SQInteger pushes_result(HSQUIRRELVM v) {
    return SQ_SUCCEEDED(F(v, 1)) ? 1 : SQ_ERROR;
}

// A method that changes its object (at 1) with the API call F and returns the object.
template <SQRESULT (*F)(HSQUIRRELVM, SQInteger)> SQInteger returns_object(HSQUIRRELVM v) {
    if (SQ_FAILED(F(v, 1))) return SQ_ERROR;
    sq_settop(v, 1);
    return 1;
}

// Delegate methods shared between types.
SQInteger len(HSQUIRRELVM v);
SQInteger weakref(HSQUIRRELVM v);
SQInteger rawin(HSQUIRRELVM v);
inline constexpr SQFUNCTION tostring = pushes_result<sq_tostring>;
inline constexpr SQFUNCTION clear = returns_object<sq_clear>;
inline constexpr SQFUNCTION rawget = pushes_result<sq_rawget>;
inline constexpr SQFUNCTION rawset = returns_object<sq_rawset>;

} // namespace sqbase

#endif
