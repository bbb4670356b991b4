// Watching the game's data folder, with its subfolders, for scripts (".nut") written or moved
// in. Polled: nothing happens between calls.
#pragma once

#include <string>
#include <vector>

namespace tovrak {

struct Log;

// False (with a Warning line) when the folder cannot be watched; the game runs unwatched then.
bool StartScriptWatch(Log &log, const std::string &dataFolder);
void EndScriptWatch();
bool IsWatchingScripts();

// The scripts changed since the last call, by their script paths ("/data/enemy.nut"), each
// once, in the order of their first change.
std::vector<std::string> TakeChangedScripts();

} // namespace tovrak
