// The string helpers of the library: splitting, stripping, escaping, prefix and suffix tests.
// Strings are byte strings by length; a NUL byte is an ordinary byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sqstd {

// Pieces between the separator bytes. An empty last piece (text ending in a separator, or
// empty text) is not returned; with skipEmpty no empty piece is.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators,
                                    bool skipEmpty);

// White space is the C locale's: space, \t, \n, \v, \f and \r.
std::string_view StripLeft(std::string_view text);
std::string_view StripRight(std::string_view text);

// Quotes and backslashes get a backslash, NUL becomes \0 and every other byte outside
// printable ASCII becomes \x and its hexadecimal code, sign-extended as a C char.
std::string Escape(std::string_view text);

bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);

} // namespace sqstd
