/*
 * Turns each message into one line per target; the console gets only warnings and errors.
 */
#include "core/log.h"

namespace tovrak {

static const char *const kPrefixes[] = {"Info   : ", "Warning: ", "Error  : ", "Debug  : "};

namespace {

void WritePrefixed(std::FILE *out, int level, std::string_view text) {
    std::fputs(kPrefixes[level], out);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

} // namespace

void Log::writeLine(int level, std::string_view text) {
    // Debug has the highest number, so maxLevel 2 silences Debug and still lets Error through.
    if (level > maxLevel || level < 0) return;
    if (console && (level == LOG_WARNING || level == LOG_ERROR))
        WritePrefixed(console, level, text);
    if (file) WritePrefixed(file, level, text);
}

} // namespace tovrak
