// The tools around the game's run: -record and -replay (the tape), -watch (runs one after
// another as the scripts change).
#pragma once

#include "engine/main_script.h"

namespace tovrak {

struct Log;
struct EngineConfig;

// Before the services start, so that the tape sees the random seed: opens the recording or the
// replay. False, with an Error line, when the file cannot be made or read.
bool StartTape(Log &log, const EngineConfig &config);

// Runs main; under -watch again in a fresh VM after a restart or a fixed error. A replay that
// left its recording, or ended before it did, is a failure. errorShown: the last run's error
// was already shown while the engine waited for a fix.
GameResult RunGame(Log &log, const EngineConfig &config, bool &errorShown);

} // namespace tovrak
