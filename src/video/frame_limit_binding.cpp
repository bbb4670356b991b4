/*
 * Lets Squirrel scripts set and read the frame rate cap: the setter checks its argument and raises
 * a script error for a bad one, and both functions are installed as globals from one table.
 */
#include "video/frame_limit_binding.h"

#include "script/binding.h"
#include "video/frame_limit.h"

#include <cstdint>

namespace tovrak {

namespace {

SQInteger SetLimit(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQInteger fps = call.integer(1, "fps");
    if (call.failed()) return call.result();
    // The range is checked before the cast: a 64-bit 4294967356 would narrow to 60.
    if (fps < 0 || fps > INT32_MAX || !video::SetFrameRateLimit(static_cast<int>(fps)))
        return call.fail("Invalid frame rate limit: %lld", static_cast<long long>(fps));
    return ReturnNothing();
}

SQInteger GetLimit(HSQUIRRELVM v) {
    return ReturnInteger(v, video::GetFrameRateLimit());
}

const ScriptFunction kFrameLimitFunctions[] = {
    {"SetFrameRateLimit", SetLimit},
    {"GetFrameRateLimit", GetLimit},
    kEndOfFunctions,
};

} // namespace

bool RegisterFrameLimitFunctions(HSQUIRRELVM v, Log &) {
    return RegisterGlobalFunctions(v, kFrameLimitFunctions);
}

} // namespace tovrak
