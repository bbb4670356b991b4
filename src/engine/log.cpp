/*
 * Writes each message as one prefixed line and flushes it, so earlier lines survive a crash.
 */
#include "engine/log.h"

namespace tovrak {

// Indexed by level, so the order must follow the level values.
static const char *const kPrefixes[] = {"Info   : ", "Warning: ", "Error  : ", "Debug  : "};

void Log::writeLine(int level, std::string_view text) {
    if (!file || level > maxLevel || level < 0) return;
    std::fputs(kPrefixes[level], file);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

} // namespace tovrak
