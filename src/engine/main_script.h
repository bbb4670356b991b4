// Loading the game's main script and calling its main with the -arg values.
#pragma once

#include <string>
#include <vector>

namespace tovrak {

struct Log;

// Every outcome is logged; "Exiting" follows once main has been called.
void RunMainScript(Log &log, const std::string &mainScript, const std::vector<std::string> &args);

} // namespace tovrak
