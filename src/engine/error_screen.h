// The error screen: when the window is shown, an error that ended the game is drawn into it
// until the player presses Esc, closes the window or the process is signalled.
#pragma once

#include <string>
#include <vector>

namespace tovrak {

struct Log;

// Returns at once without a shown window, and when the environment sets CI.
void ShowErrorScreen(Log &log, const std::vector<std::string> &lines);

// One frame of the screen, for a caller that pumps the window messages itself while it waits
// for something besides the player (the -watch wait for a fixed script). Nothing without a
// shown window.
void DrawErrorScreenFrame(const std::vector<std::string> &lines);

} // namespace tovrak
