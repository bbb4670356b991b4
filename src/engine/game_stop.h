// Stopping a running game from outside it: SIGINT and SIGTERM, and a close request for the
// window that the game leaves unread. The script VM is interrupted (an error no script can
// catch), so main's caller logs, shuts down and exits as after any other end.
#pragma once

#include <squirrel.h>

namespace tovrak {

enum StopCause {
    STOP_NONE,
    STOP_SIGNAL,
    STOP_CLOSE_REQUEST,
    STOP_RESTART,     // -watch: the scripts changed and the game has no OnScriptsChanged
    STOP_REPLAY_END,  // -replay: the recording ended
    STOP_REPLAY_LEFT, // -replay: the game read what the recording does not have there
};

// SIGINT and SIGTERM stop the game; a second one ends the process at once.
void InstallStopSignals();
// The VM to interrupt; a stop that came before is passed on at once. Null: none.
void SetStoppableVM(HSQUIRRELVM v);

// Interrupts the game for this cause, unless it is already stopping.
void StopGame(StopCause cause);
// After a restart: the next run of the game starts unstopped.
void ClearRestartStop();

StopCause GetStopCause();
// The signal that stopped the game, 0 when none did.
int GetStopSignal();
// One line for the log: what stopped the game.
const char *StopDescription();

// A thread that stops the game when a close request for the window stays unread for about a
// second. Started once the game runs, ended before the services are; a watch that cannot be
// started is left out.
void StartCloseWatch();
void EndCloseWatch();

} // namespace tovrak
