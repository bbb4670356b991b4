/*
 * Turns a compile error's position into two log lines: the source line and a caret below it.
 * ReadPosition takes line and column from the message, then SourceExcerpt reads the script again
 * and cuts out that line.
 */
#include "engine/source_excerpt.h"

#include "filesystem/text_file.h"

#include <algorithm>
#include <cstdlib>

namespace tovrak {

namespace {

constexpr std::size_t kMaxShown = 160;

// "(LINE:COLUMN)" right after the script's name; false when the message has none.
bool ReadPosition(const std::string &scriptPath, const std::string &message, long &line,
                  long &column) {
    // In "/data/a.nut(12:7)" the number parsing starts at "12:7)"; both numbers must be at least
    // 1.
    const std::size_t at = message.find(scriptPath + "(");
    if (at == std::string::npos) return false;
    const char *text = message.c_str() + at + scriptPath.size() + 1;
    char *end = nullptr;
    line = std::strtol(text, &end, 10);
    if (end == text || *end != ':') return false;
    text = end + 1;
    column = std::strtol(text, &end, 10);
    return end != text && *end == ')' && line >= 1 && column >= 1;
}

} // namespace

std::vector<std::string> SourceExcerpt(const std::string &scriptPath, const std::string &message) {
    long line = 0, column = 0;
    std::string source;
    if (!ReadPosition(scriptPath, message, line, column) ||
        ReadScriptTextFile(scriptPath, source) != TEXT_FILE_OK)
        return {};
    std::size_t start = 0;
    for (long n = 1; n < line; ++n) {
        start = source.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    // On a last line without a newline the length is huge, and substr cuts it to what is there.
    std::string text = source.substr(start, source.find('\n', start) - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    for (char &c : text)
        if (c == '\t' || static_cast<unsigned char>(c) < 0x20) c = ' '; // keeps the caret aligned
    if (text.size() > kMaxShown) text = text.substr(0, kMaxShown) + "...";
    // the column counts one past the last character of the token the compiler stopped at
    const std::size_t mark =
        std::min(static_cast<std::size_t>(column >= 2 ? column - 2 : 0), text.size());
    const std::string number = "  " + std::to_string(line) + " | ";
    return {number + text,
            std::string(number.size() - 2, ' ') + "| " + std::string(mark, ' ') + "^"};
}

} // namespace tovrak
