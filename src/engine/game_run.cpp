/*
 * Runs the main script, repeatedly while reloading is on, and ties the input tape to it. StartTape
 * opens the tape before the services start and routes its stops into StopGame. RunGame then
 * decides after each run, from the stop cause and the outcome, whether to return the result or to
 * build a fresh script VM and go round again.
 */
#include "engine/game_run.h"

#include "engine/engine_config.h"
#include "engine/game_stop.h"
#include "core/log.h"
#include "engine/reload.h"
#include "engine/script_registry.h"
#include "engine/watch.h"
#include "filesystem/filesystem.h"
#include "replay/tape.h"
#include "script/vm.h"
#include "video/events.h"

#include <cstdlib>

namespace tovrak {

namespace {

void StopForTape(replay::TapeStop why) {
    StopGame(why == replay::TAPE_ENDED ? STOP_REPLAY_END : STOP_REPLAY_LEFT);
}

// What the old run held goes with its VM: every object scripts held (sounds, which leave the
// mixer with their Sound, textures, open files), its threads and the root table.
bool RenewScriptVM(Log &log) {
    // From here until the new VM is set, a stop finds no VM and only records its cause;
    // SetStoppableVM then passes it on to the new one.
    SetStoppableVM(nullptr);
    CloseScriptVM();
    video::ClearWindowEventQueue();
    const bool ok = CreateScriptVM(log, GetScriptRegistrars());
    SetStoppableVM(GetScriptVM());
    if (!ok) LogError(log) << "Could not initialize script VM";
    return ok;
}

void CheckReplay(Log &log, GameResult &result) {
    if (!replay::IsReplaying()) return;
    // Told first, so that a game ending before its recording does is counted as a divergence
    // below.
    replay::TapeGameEnded();
    if (!replay::TapeDiverged()) return;
    const std::string line = "The game left the recording " + replay::TapeDivergence();
    LogError(log) << line;
    // Replaces even a normal end of main, so that the process exits with a failure status.
    result.outcome = GAME_FAILED;
    result.errorLines.push_back(line);
}

} // namespace

bool StartTape(Log &log, const EngineConfig &config) {
    // Checked before either file is opened, so a refused command line touches neither.
    if (!config.recordPath.empty() && !config.replayPath.empty()) {
        LogError(log) << "Options -record and -replay cannot be used together";
        return false;
    }
    std::string error;
    if (!config.recordPath.empty()) {
        if (!replay::StartRecording(config.recordPath, error)) {
            LogError(log) << "Could not record to '" << config.recordPath << "': " << error;
            return false;
        }
        LogInfo(log) << "Recording the input to '" << config.recordPath << "'";
    } else if (!config.replayPath.empty()) {
        if (!replay::StartReplay(config.replayPath, error)) {
            LogError(log) << "Could not replay '" << config.replayPath << "': " << error;
            return false;
        }
        LogInfo(log) << "Replaying the input recorded in '" << config.replayPath << "'";
    } else {
        return true;
    }
    replay::SetTapeStopHandler(StopForTape);
    // Exit handlers run in reverse order, and this one is registered before those of the services,
    // so the tape ends after they have stopped.
    std::atexit(replay::EndTape);
    return true;
}

GameResult RunGame(Log &log, const EngineConfig &config, bool &errorShown) {
    errorShown = false;
    if (config.watch) StartReload(log, GetDataRoot());
    for (;;) {
        GameResult result = RunMainScript(log, config.mainScript, config.scriptArgs);
        // The first cause is kept, so a signal that arrives after a restart request shows only in
        // GetStopSignal; it must win over the restart.
        const bool restart = GetStopCause() == STOP_RESTART && GetStopSignal() == 0;
        const bool waitForFix = !restart && result.outcome == GAME_FAILED && IsReloadOn();
        if (!restart && !waitForFix) {
            CheckReplay(log, result);
            EndReload();
            return result;
        }
        // Must come before the VM is renewed: with the restart still recorded, SetStoppableVM
        // would interrupt the new VM at once.
        ClearRestartStop();
        // renewed first, so that what the failed run played stops while its error is shown
        if (!RenewScriptVM(log)) {
            result.outcome = GAME_FAILED;
            return result;
        }
        if (waitForFix && !WaitForScriptFix(log, result.errorLines, config.errorScreen)) {
            errorShown = true;
            EndReload();
            return result;
        }
        TakeChangedScripts(); // the next run reads every script as it is now
    }
}

} // namespace tovrak
