/*
 * Adds clamp, lerp and randRange to the Math table that must already sit in the root table. Clamp
 * and RandRange check their arguments through ScriptCall and raise a script error for a reversed
 * range before the native core runs, while lerp goes through the generic Native wrapper.
 */
#include "util/math_helpers_binding.h"

#include "script/binding.h"
#include "util/math_helpers.h"

namespace tovrak {

namespace {

// Integers stay integers when all three are, as with Math.min and Math.max.
SQInteger Clamp(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(3);
    if (call.failed()) return call.result();
    // One float among the three sends the call to the float path below, so clamp(5, 0, 3) gives
    // the integer 3 but clamp(5, 0, 3.0) gives a float.
    if (call.isType(1, OT_INTEGER) && call.isType(2, OT_INTEGER) && call.isType(3, OT_INTEGER)) {
        const SQInteger x = call.integer(1, "x");
        const SQInteger low = call.integer(2, "min");
        const SQInteger high = call.integer(3, "max");
        if (low > high) return call.fail("Invalid range: %d to %d", int(low), int(high));
        return ReturnInteger(v, MathClamp(int32_t(x), int32_t(low), int32_t(high)));
    }
    const SQFloat x = call.real(1, "x");
    const SQFloat low = call.real(2, "min");
    const SQFloat high = call.real(3, "max");
    if (call.failed()) return call.result();
    if (low > high) return call.fail("Invalid range: %g to %g", double(low), double(high));
    return ReturnFloat(v, MathClamp(x, low, high));
}

SQInteger RandRange(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const SQInteger low = call.integer(1, "min");
    const SQInteger high = call.integer(2, "max");
    if (call.failed()) return call.result();
    // MathRandRange requires low <= high. For 1 to 6 its span is 6, the remainder is 0..5 and the
    // result 1..6.
    if (low > high) return call.fail("Invalid range: %d to %d", int(low), int(high));
    return ReturnInteger(v, MathRandRange(int32_t(low), int32_t(high)));
}

const ScriptFunction kMathHelpers[] = {
    {"clamp", Clamp},
    {"lerp", Native<MathLerp, "from", "to", "t">},
    {"randRange", RandRange},
    kEndOfFunctions,
};

} // namespace

bool RegisterMathHelpers(HSQUIRRELVM v, Log &) {
    const SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, "Math", -1);
    // The chain stops at the first failure, so functions are registered only with the table on top
    // of the stack; sq_settop then drops whatever was pushed.
    const bool ok = SQ_SUCCEEDED(sq_rawget(v, -2)) && sq_gettype(v, -1) == OT_TABLE &&
                    RegisterFunctions(v, kMathHelpers, false);
    sq_settop(v, top);
    return ok;
}

} // namespace tovrak
