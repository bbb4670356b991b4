// Loading the game's main script and calling its main with the -arg values.
#pragma once

#include <string>
#include <vector>

namespace tovrak {

struct Log;

enum GameOutcome {
    GAME_RETURNED, // main returned
    GAME_FAILED,   // the script could not be loaded or run, or an error ended it
    GAME_STOPPED,  // stopped from outside (a signal, an unread close request)
};

struct GameResult {
    GameOutcome outcome = GAME_RETURNED;
    std::vector<std::string> errorLines; // what was logged at Error, without the prefix
};

// Every outcome is logged; "Exiting" follows once main has been called. An unhandled error's
// Error line is followed by its position, the traceback and the innermost locals.
GameResult RunMainScript(Log &log, const std::string &mainScript,
                         const std::vector<std::string> &args);

} // namespace tovrak
