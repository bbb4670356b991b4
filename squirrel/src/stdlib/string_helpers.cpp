/*
 * Cuts, tests and escapes byte strings passed as string_view. Splitting and stripping copy no
 * text: their results point into the caller's buffer, which must outlive them, while escaping
 * builds a new string. The functions share no state and need no order of calls.
 */
#include "string_helpers.h"

#include <cctype>
#include <cstdio>

namespace sqstd {

std::vector<std::string_view> Split(std::string_view text, std::string_view separators,
                                    bool skipEmpty) {
    std::vector<std::string_view> pieces;
    size_t begin = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (separators.find(text[at]) == std::string_view::npos) continue;
        if (!skipEmpty || at > begin) pieces.push_back(text.substr(begin, at - begin));
        begin = at + 1;
    }
    if (begin < text.size()) pieces.push_back(text.substr(begin));
    return pieces;
}

static bool IsSpace(char c) {
    // isspace is undefined for negative values other than EOF, so a byte above 0x7F must be made
    // unsigned first.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view StripLeft(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return text.substr(at);
}

std::string_view StripRight(std::string_view text) {
    size_t size = text.size();
    while (size > 0 && IsSpace(text[size - 1]))
        --size;
    return text.substr(0, size);
}

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"' || c == '\'' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\0') {
            out += "\\0";
        } else if (std::isprint(static_cast<unsigned char>(c))) {
            out += c;
        } else {
            char hex[16];
            // The signed cast widens byte 0x80 to 0xffffff80, giving \xffffff80: 10 characters and
            // the NUL, inside the buffer.
            std::snprintf(hex, sizeof hex, "\\x%02x",
                          static_cast<unsigned>(static_cast<signed char>(c)));
            out += hex;
        }
    }
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The size test comes first: with a longer suffix the subtraction would wrap and substr would
    // throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace sqstd
