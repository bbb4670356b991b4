// Packing a game folder into one archive the engine runs: scripts go in precompiled.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tovrak::tools {

struct PackResult {
    bool ok = false;
    std::vector<std::string> errors; // one line each, compile errors as the compiler gives them
    int scripts = 0;                 // compiled into .nutc entries
    int files = 0;                   // every entry written, scripts included
};

// Every .nut below folder becomes its .nutc entry (the source stays out; .nutc files already
// in the folder are replaced by fresh ones); every other regular file goes in as it is, and
// every folder as a folder entry. A link, or anything that is neither file nor folder, is
// refused, as the engine would refuse it in the archive. The archive appears only whole.
PackResult PackGame(const std::filesystem::path &folder, const std::filesystem::path &archive);

} // namespace tovrak::tools
