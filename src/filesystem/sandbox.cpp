// The script path sandbox: script paths name a place under one of the three roots.
#include "filesystem/filesystem.h"

#include "filesystem/file.h"
#include "filesystem/overlay.h"
#include "filesystem/paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace tovrak {

namespace fs = std::filesystem;

namespace {

// The root as the OS finally reaches it, links followed; its own text when it does not exist.
std::string RealPath(const std::string &path) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(path, error);
    return error ? fs::path(path).lexically_normal().string() : real.string();
}

bool Within(const std::string &path, const std::string &root) {
    if (path.compare(0, root.size(), root) != 0) return false;
    return path.size() == root.size() || path[root.size()] == '/' || root == "/";
}

// Every link on the way, followed to its end, must stay inside the root. A link that leads
// nowhere is refused as well: writing through it would create its target wherever it points.
bool LinksStayInside(const std::string &root, std::string_view rest) {
    std::string current = root;
    std::string realRoot;
    size_t pos = 0;
    for (;;) {
        const size_t start = rest.find_first_not_of("/\\", pos);
        if (start == std::string_view::npos) return true;
        size_t end = rest.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = rest.size();
        current += '/';
        current += rest.substr(start, end - start);
        pos = end;
        struct stat info;
        if (lstat(current.c_str(), &info) != 0) return true; // nothing further exists
        if (!S_ISLNK(info.st_mode)) continue;
        std::error_code error;
        const fs::path target = fs::canonical(current, error);
        if (realRoot.empty()) realRoot = RealPath(root);
        if (error || !Within(target.string(), realRoot)) return false;
    }
}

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
    if (!LinksStayInside(root, rest)) return false;
    osPath = JoinPath(root, rest);
    return true;
}

enum OverlayOpen { OVERLAY_NONE, OVERLAY_OPENED, OVERLAY_FAILED };

// A /data path of a game archive that the save folder does not hold yet: read from the
// archive, or written to the save folder (appending starts from the archive's content).
OverlayOpen OpenInOverlay(File &file, std::string_view scriptPath, const std::string &osPath,
                          int mode) {
    struct stat info;
    if (!GetDataArchive() || lstat(osPath.c_str(), &info) == 0) return OVERLAY_NONE;
    if (mode != FILE_MODE_READ && !MakeSaveFolders(scriptPath, osPath)) return OVERLAY_FAILED;
    const Archive::Entry *entry = FindArchiveEntry(scriptPath);
    if (!entry || entry->directory || mode == FILE_MODE_WRITE) return OVERLAY_NONE;
    std::vector<unsigned char> bytes;
    std::string reason;
    if (!GetDataArchive()->read(*entry, bytes, reason)) return OVERLAY_FAILED;
    if (mode == FILE_MODE_READ) return file.openContent(bytes) ? OVERLAY_OPENED : OVERLAY_FAILED;
    if (!file.open(FILE_MODE_WRITE, osPath)) return OVERLAY_FAILED;
    const bool copied =
        bytes.empty() || file.write(bytes.data(), int(bytes.size())) == int(bytes.size());
    if (!file.close() || !copied) return OVERLAY_FAILED;
    return file.open(mode, osPath) ? OVERLAY_OPENED : OVERLAY_FAILED;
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

bool HoldsRoot(const std::string &osPath) {
    // The entry itself, not what a link there leads to: removing or moving a link leaves its
    // target where it is.
    fs::path path = fs::path(osPath).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    const std::string entry = (fs::path(RealPath(path.parent_path().string())) / path.filename())
                                  .lexically_normal()
                                  .string();
    for (const std::string *root : {&GetDataRoot(), &GetCommonRoot(), &GetEngineRoot()}) {
        if (root->empty()) continue;
        if (Within(RealPath(*root), entry) ||
            Within(fs::path(*root).lexically_normal().string(), entry))
            return true;
    }
    return false;
}

File *OpenScriptFile(std::string_view scriptPath, int mode) {
    std::string osPath;
    if (!ResolveScriptPath(scriptPath, osPath)) return nullptr;
    // held until handed out, so that running out of memory on the way frees it
    std::unique_ptr<File, void (*)(File *)> file(new File, [](File *f) { f->drop(); });
    switch (OpenInOverlay(*file, scriptPath, osPath, mode)) {
    case OVERLAY_FAILED: return nullptr;
    case OVERLAY_NONE:
        if (!file->open(mode, osPath)) return nullptr;
        break;
    case OVERLAY_OPENED: break;
    }
    file->setName(std::string(scriptPath));
    return file.release();
}

} // namespace tovrak
