// Reload on save (-watch): what UpdateSystem does once the game's scripts changed, and the
// wait for a fix after an error.
#pragma once

#include <squirrel.h>

#include <string>
#include <vector>

namespace tovrak {

struct Log;

// Starts watching the data folder; the log gets the changes.
void StartReload(Log &log, const std::string &dataFolder);
void EndReload();
bool IsReloadOn();

// With changed scripts: calls the root table's OnScriptsChanged(names) when the game defines
// one, otherwise stops the game for a restart (STOP_RESTART). False when OnScriptsChanged
// raised an error, which is then the caller's to raise.
bool HandleScriptChanges(HSQUIRRELVM v);

// After the game failed: shows the error (when showScreen) until a script changes (true), or
// until Esc, a close of the window or a stop of the process (false).
bool WaitForScriptFix(Log &log, const std::vector<std::string> &lines, bool showScreen);

} // namespace tovrak
