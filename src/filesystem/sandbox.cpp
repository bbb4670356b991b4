// The script path sandbox: script paths name a place under one of the three roots.
#include "filesystem/filesystem.h"

#include "filesystem/file.h"
#include "filesystem/paths.h"

#include <memory>

namespace tovrak {

namespace {

// The prefix must be the whole first path element: "/dataset" is not "/data".
bool MapRoot(std::string_view path, std::string_view prefix, const std::string &root,
             std::string &osPath) {
    if (path.substr(0, prefix.size()) != prefix) return false;
    if (root.empty()) return false; // not set up yet: there is nothing to be inside of
    std::string_view rest = path.substr(prefix.size());
    if (rest.empty()) {
        osPath = root;
        return true;
    }
    if (rest[0] != '/' && rest[0] != '\\') return false;
    osPath = JoinPath(root, rest);
    return true;
}

} // namespace

bool ResolveScriptPath(std::string_view path, std::string &osPath) {
    if (path.empty()) return false;
    // A C string would cut the path short at a NUL byte, after the checks below.
    if (path.find('\0') != std::string_view::npos) return false;
    if (path[0] == '\\' || path[0] == '~' || path[0] == '.') return false;
    if (path.find(':') != std::string_view::npos) return false;
    if (path.find("..") != std::string_view::npos) return false;
    if (path[0] != '/') return false;
    return MapRoot(path, "/data", GetDataRoot(), osPath) ||
           MapRoot(path, "/common", GetCommonRoot(), osPath) ||
           MapRoot(path, "/engine", GetEngineRoot(), osPath);
}

File *OpenScriptFile(std::string_view scriptPath, int mode) {
    std::string osPath;
    if (!ResolveScriptPath(scriptPath, osPath)) return nullptr;
    // held until handed out, so that running out of memory on the way frees it
    std::unique_ptr<File, void (*)(File *)> file(new File, [](File *f) { f->drop(); });
    if (!file->open(mode, osPath)) return nullptr;
    file->setName(std::string(scriptPath));
    return file.release();
}

} // namespace tovrak
