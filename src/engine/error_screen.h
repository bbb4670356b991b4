// The error screen: when the window is shown, an error that ended the game is drawn into it
// until the player presses Esc, closes the window or the process is signalled.
#pragma once

#include <string>
#include <vector>

namespace tovrak {

struct Log;

// Returns at once without a shown window, and when the environment sets CI.
void ShowErrorScreen(Log &log, const std::vector<std::string> &lines);

} // namespace tovrak
