// Path text helpers shared by the roots and the sandbox.
#pragma once

#include <string>
#include <string_view>

namespace tovrak {

// Every backslash becomes "/": roots and resolved paths use "/" throughout.
std::string WithForwardSlashes(std::string_view path);

// left + right with a "/" between them unless right already starts with a slash. Plain text
// concatenation: an absolute right part never replaces the left one.
std::string JoinPath(std::string_view left, std::string_view right);

} // namespace tovrak
