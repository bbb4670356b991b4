/*
 * Builds path text by string work alone; the disk is not consulted.
 */
#include "filesystem/paths.h"

namespace tovrak {

std::string WithForwardSlashes(std::string_view path) {
    std::string result(path);
    for (char &c : result)
        if (c == '\\') c = '/';
    return result;
}

std::string JoinPath(std::string_view left, std::string_view right) {
    std::string joined(left);
    // An empty right part still adds the slash: "/a" and "" give "/a/".
    if (right.empty() || (right[0] != '/' && right[0] != '\\')) joined += '/';
    joined += right;
    return WithForwardSlashes(joined);
}

} // namespace tovrak
