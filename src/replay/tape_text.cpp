/*
 * Turns arbitrary bytes into visible ASCII without spaces or line breaks, and back again byte for
 * byte.
 */
#include "replay/tape_text.h"

#include <cstdio>

namespace tovrak::replay {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string EscapeTapeText(const std::string &text) {
    std::string out;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // A space fails this test too, so "a b" becomes a\x20b. Escaping the backslash keeps a
        // literal one from being read back as an escape.
        if (byte > ' ' && byte < 0x7f && c != '\\') {
            out += c;
            continue;
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        out += escape;
    }
    return out;
}

std::optional<std::string> UnescapeTapeText(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // For \x41 at the start, i + 3 is 3 and the size 4, so it passes and yields 4 * 16 + 1 =
        // 65, an A.
        if (i + 3 >= text.size() || text[i + 1] != 'x') return std::nullopt;
        const int high = HexDigit(text[i + 2]);
        const int low = HexDigit(text[i + 3]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 3;
    }
    return out;
}

} // namespace tovrak::replay
