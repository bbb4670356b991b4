/*
 * Exposes the system functions to scripts and ties them to recording and replay. Clock and tick
 * readings pass through the tape under a name, so that a replay can follow recorded time instead
 * of the real clock. UpdateSystem is the per-frame step: it pumps the window messages and then
 * runs the optional hook.
 */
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

SQInteger GetTovrakVersion(HSQUIRRELVM v) {
    sq_newtable(v);
    SetIntegerSlot(v, "major", kVersionMajor);
    SetIntegerSlot(v, "minor", kVersionMinor);
    SetIntegerSlot(v, "patch", kVersionPatch);
    SetStringSlot(v, "affix", kVersionAffix);
    return 1;
}

SQInteger UpdateSystem(HSQUIRRELVM v) {
    // Window messages first: they fill the event queue the script reads after this call.
    replay::PumpFrame();
    // Without a hook the call succeeds. A hook that returns false must have raised the script
    // error already, because SQ_ERROR only passes it on.
    return !g_updateHook || g_updateHook(v) ? ReturnNothing() : SQ_ERROR;
}

SQInteger Sleep(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQInteger ms = call.integer(1, "ms");
    if (call.failed()) return call.result();
    // a replay runs on recorded time: waiting would change nothing but its length
    if (!replay::IsReplaying()) SleepMilliseconds(static_cast<int32_t>(ms));
    return ReturnNothing();
}

SQInteger GetTicks(HSQUIRRELVM v) {
    // The difference is taped, not the raw counters, so the recorded value does not depend on when
    // the machine's tick count began.
    return ReturnInteger(
        v, replay::TapeInteger("ticks", TicksBetween(GetStartTickCount(), GetSystemTicks())));
}

SQInteger GetTimeFunction(HSQUIRRELVM v) {
    return ReturnInteger(v, replay::TapeInteger("time", GetTime()));
}

SQInteger GetTimeInfo(HSQUIRRELVM v) {
    ScriptCall call(v);
    // Only a time read from the clock goes through the tape, under the same name GetTime uses. One
    // passed by the script needs no recording, since it already follows from the script's own run.
    const SQInteger time =
        call.has(1) ? call.integer(1, "time") : replay::TapeInteger("time", GetTime());
    const bool utc = call.boolean(2, "utc", false);
    // Argument errors from both reads are checked here once, before the time is used.
    if (call.failed()) return call.result();
    const auto info = BreakDownTime(static_cast<int32_t>(time), utc);
    // The conversion is tested before the table is created, so a failure leaves no half-filled
    // result.
    if (!info) return call.fail("Could not break down time %d", static_cast<int>(time));
    sq_newtable(v);
    SetIntegerSlot(v, "second", info->second);
    SetIntegerSlot(v, "minute", info->minute);
    SetIntegerSlot(v, "hour", info->hour);
    SetIntegerSlot(v, "day", info->day);
    SetIntegerSlot(v, "month", info->month);
    SetIntegerSlot(v, "year", info->year);
    SetIntegerSlot(v, "weekday", info->weekday);
    SetIntegerSlot(v, "yearday", info->yearday);
    return 1;
}

} // namespace

const ScriptFunction kSystemFunctions[] = {
    {"GetTovrakVersion", GetTovrakVersion},
    {"GetPlatform", Getter<GetPlatformName>},
    {"UpdateSystem", UpdateSystem},
    {"Sleep", Sleep},
    {"GetTicks", GetTicks},
    {"GetTime", GetTimeFunction},
    {"GetTimeInfo", GetTimeInfo},
    kEndOfFunctions,
};

void SetSystemUpdateHook(SystemUpdateHook hook) {
    g_updateHook = hook;
}

bool RegisterSystemFunctions(HSQUIRRELVM v, Log &) {
    return RegisterGlobalFunctions(v, kSystemFunctions);
}

} // namespace tovrak
