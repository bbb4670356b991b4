// Text in tape lines: bytes outside printable ASCII, and the backslash, as \xHH.
#pragma once

#include <optional>
#include <string>

namespace tovrak::replay {

std::string EscapeTapeText(const std::string &text);
// Empty when an escape is damaged.
std::optional<std::string> UnescapeTapeText(const std::string &text);

} // namespace tovrak::replay
