// The watch where the system has no inotify: the game runs unwatched.
#include "engine/watch.h"

#include "core/log.h"

namespace tovrak {

bool StartScriptWatch(Log &log, const std::string &) {
    LogWarning(log) << "Could not watch the scripts: not supported on this system";
    return false;
}

void EndScriptWatch() {}

bool IsWatchingScripts() {
    return false;
}

std::vector<std::string> TakeChangedScripts() {
    return {};
}

} // namespace tovrak
