/*
 * Connects the script watch to the running game. StartReload installs HandleScriptChanges as the
 * system update hook, which hands changed names to the script's OnScriptsChanged or stops the game
 * with STOP_RESTART. After a failed run, WaitForScriptFix polls the same watch itself. Both drain
 * it through TakeChangedScripts, so names taken by one are gone for the other.
 */
#include "engine/reload.h"

#include "engine/error_screen.h"
#include "engine/game_stop.h"
#include "core/log.h"
#include "engine/watch.h"
#include "util/system_binding.h"
#include "video/events.h"
#include "video/video.h"

#include <chrono>
#include <thread>

namespace tovrak {

namespace {

// How often the wait for a fix without a screen looks at the scripts and the window.
constexpr auto kFixPollInterval = std::chrono::milliseconds(30);

Log *g_reloadLog = nullptr;

std::string JoinNames(const std::vector<std::string> &names) {
    std::string joined;
    for (const std::string &name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

// On true the handler is on top of the stack. On either result values stay behind, so the caller
// has to restore the top.
bool PushHandler(HSQUIRRELVM v) {
    sq_pushroottable(v);
    sq_pushstring(v, "OnScriptsChanged", -1);
    if (SQ_FAILED(sq_rawget(v, -2))) return false;
    const SQObjectType type = sq_gettype(v, -1);
    return type == OT_CLOSURE || type == OT_NATIVECLOSURE;
}

// What ended the wait for a fix.
std::vector<std::string> g_fixedScripts;

// The names are kept because asking the watch again would not return them.
bool TakeFix() {
    g_fixedScripts = TakeChangedScripts();
    return !g_fixedScripts.empty();
}

} // namespace

// The hook goes in even when the watch could not start; HandleScriptChanges then returns at its
// first check.
void StartReload(Log &log, const std::string &dataFolder) {
    g_reloadLog = &log;
    StartScriptWatch(log, dataFolder);
    SetSystemUpdateHook(HandleScriptChanges);
}

void EndReload() {
    SetSystemUpdateHook(nullptr);
    EndScriptWatch();
    g_reloadLog = nullptr;
}

bool IsReloadOn() {
    return IsWatchingScripts();
}

bool HandleScriptChanges(HSQUIRRELVM v) {
    if (!IsWatchingScripts()) return true;
    const std::vector<std::string> changed = TakeChangedScripts();
    if (changed.empty()) return true;
    const SQInteger top = sq_gettop(v);
    if (!PushHandler(v)) {
        sq_settop(v, top);
        if (g_reloadLog) LogInfo(*g_reloadLog) << "Scripts changed: " << JoinNames(changed);
        StopGame(STOP_RESTART);
        return true;
    }
    if (g_reloadLog)
        LogInfo(*g_reloadLog) << "Scripts changed: " << JoinNames(changed)
                              << "; calling OnScriptsChanged";
    // The root table is the call's "this", so the 2 given to sq_call counts it and the array of
    // names.
    sq_pushroottable(v);
    sq_newarray(v, 0);
    for (const std::string &name : changed) {
        sq_pushstring(v, name.c_str(), static_cast<SQInteger>(name.size()));
        sq_arrayappend(v, -2);
    }
    const bool ok = SQ_SUCCEEDED(sq_call(v, 2, SQFalse, SQTrue));
    // sq_call leaves the closure on the stack; resetting the top removes it whether or not the
    // call succeeded.
    sq_settop(v, top);
    return ok;
}

bool WaitForScriptFix(Log &log, const std::vector<std::string> &lines, bool showScreen) {
    LogInfo(log) << "Waiting for a changed script to run the game again";
    // Names left from an earlier wait would otherwise turn an Esc into a fix.
    g_fixedScripts.clear();
    const ErrorScreenEnd end =
        showScreen ? ShowErrorScreenUntil(log, lines, TakeFix) : SCREEN_NOT_SHOWN;
    if (end == SCREEN_NOT_SHOWN) {
        // no screen to dismiss: a close of the window or Esc still ends the wait
        video::ClearWindowEventQueue();
        while (GetStopCause() == STOP_NONE && !ErrorScreenDismissed() && !TakeFix()) {
            std::this_thread::sleep_for(kFixPollInterval);
            video::ProcessWindowMessages();
        }
    }
    if (g_fixedScripts.empty()) return false;
    LogInfo(log) << "Scripts changed: " << JoinNames(g_fixedScripts) << "; running the game again";
    return true;
}

} // namespace tovrak
