// Precompiling game scripts into the .nutc files the engine loads in place of their source.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tovrak::tools {

struct CompileResult {
    bool ok = false;
    // "path:line:column: error: text" for a compile error, a plain sentence for other failures.
    std::string error;
};

// Compiles source (the OS path) and writes the .nutc beside it; sourceName is what the
// compiled closure records as its file, as the engine would name it ("/data/game.nut").
// The .nutc appears only whole: a failure leaves any earlier one as it was.
CompileResult PrecompileScript(const std::filesystem::path &source, const std::string &sourceName);

// The same into memory: compiled holds what the .nutc would.
CompileResult CompileScript(const std::filesystem::path &source, const std::string &sourceName,
                            std::vector<unsigned char> &compiled);

// The .nutc path that belongs to a .nut path.
std::filesystem::path CompiledPath(const std::filesystem::path &source);

} // namespace tovrak::tools
