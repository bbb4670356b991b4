#include "util/system_binding.h"

#include "core/ticks.h"
#include "core/version.h"
#include "replay/pump.h"
#include "replay/tape.h"
#include "util/system.h"
#include "video/video.h"

namespace tovrak {

namespace {

SystemUpdateHook g_updateHook = nullptr;

void SetInteger(HSQUIRRELVM v, const char *key, SQInteger value) {
    sq_pushstring(v, key, -1);
    sq_pushinteger(v, value);
    sq_newslot(v, -3, SQFalse);
}

SQInteger Version(HSQUIRRELVM v) {
    sq_newtable(v);
    SetInteger(v, "major", kVersionMajor);
    SetInteger(v, "minor", kVersionMinor);
    SetInteger(v, "patch", kVersionPatch);
    sq_pushstring(v, "affix", -1);
    sq_pushstring(v, kVersionAffix, -1);
    sq_newslot(v, -3, SQFalse);
    return 1;
}

SQInteger Platform(HSQUIRRELVM v) {
    return ReturnString(v, GetPlatformName());
}

SQInteger Update(HSQUIRRELVM v) {
    // Window messages first: they fill the event queue the script reads after this call.
    replay::PumpFrame();
    return !g_updateHook || g_updateHook(v) ? ReturnNothing() : SQ_ERROR;
}

SQInteger SleepFor(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQInteger ms = call.integer(1, "ms");
    if (call.failed()) return call.result();
    // a replay runs on recorded time: waiting would change nothing but its length
    if (!replay::IsReplaying()) SleepMilliseconds(static_cast<int32_t>(ms));
    return ReturnNothing();
}

SQInteger Ticks(HSQUIRRELVM v) {
    return ReturnInteger(
        v, replay::TapeInteger("ticks", TicksBetween(GetStartTickCount(), GetSystemTicks())));
}

SQInteger CurrentTime(HSQUIRRELVM v) {
    return ReturnInteger(v, replay::TapeInteger("time", GetTime()));
}

SQInteger BrokenDownTime(HSQUIRRELVM v) {
    ScriptCall call(v);
    const SQInteger time =
        call.has(1) ? call.integer(1, "time") : replay::TapeInteger("time", GetTime());
    const bool utc = call.boolean(2, "utc", false);
    if (call.failed()) return call.result();
    const auto info = BreakDownTime(static_cast<int32_t>(time), utc);
    if (!info) return call.fail("Could not break down time %d", static_cast<int>(time));
    sq_newtable(v);
    SetInteger(v, "second", info->second);
    SetInteger(v, "minute", info->minute);
    SetInteger(v, "hour", info->hour);
    SetInteger(v, "day", info->day);
    SetInteger(v, "month", info->month);
    SetInteger(v, "year", info->year);
    SetInteger(v, "weekday", info->weekday);
    SetInteger(v, "yearday", info->yearday);
    return 1;
}

} // namespace

const ScriptFunction kSystemFunctions[] = {
    {"GetTovrakVersion", Version},
    {"GetPlatform", Platform},
    {"UpdateSystem", Update},
    {"Sleep", SleepFor},
    {"GetTicks", Ticks},
    {"GetTime", CurrentTime},
    {"GetTimeInfo", BrokenDownTime},
    kEndOfFunctions,
};

void SetSystemUpdateHook(SystemUpdateHook hook) {
    g_updateHook = hook;
}

bool RegisterSystemFunctions(HSQUIRRELVM v, Log &) {
    return RegisterGlobalFunctions(v, kSystemFunctions);
}

} // namespace tovrak
