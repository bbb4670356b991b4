// The line a compile error points at, with a mark under the place, for the log.
#pragma once

#include <string>
#include <vector>

namespace tovrak {

// For a compiler message naming "scriptPath(LINE:COLUMN)": two lines, "  12 | the source" and a
// caret under the column; none when the message names no position in that script or the
// file cannot be read.
std::vector<std::string> SourceExcerpt(const std::string &scriptPath, const std::string &message);

} // namespace tovrak
