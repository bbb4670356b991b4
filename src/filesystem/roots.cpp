// The engine, common and data roots.
#include "filesystem/filesystem.h"

#include "core/log.h"
#include "filesystem/overlay.h"
#include "filesystem/paths.h"

#include <strings.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace tovrak {

namespace {

std::string g_commonRoot;
std::string g_dataRoot;

std::string RootFor(const std::string &path) {
    if (std::filesystem::path(path).is_absolute()) return WithForwardSlashes(path);
    return JoinPath(GetEngineRoot(), path);
}

// A regular file named .zip or starting as zip files do; any other file stays a data folder
// that cannot be entered.
bool LooksLikeArchive(const std::string &path) {
    std::error_code error;
    if (path.find('\0') != std::string::npos || !std::filesystem::is_regular_file(path, error))
        return false;
    if (path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".zip") == 0) return true;
    char head[2] = {};
    std::ifstream(path, std::ios::binary).read(head, 2);
    return head[0] == 'P' && head[1] == 'K';
}

} // namespace

const std::string &GetEngineRoot() {
    static const std::string root = [] {
        std::error_code error;
        return WithForwardSlashes(std::filesystem::current_path(error).string());
    }();
    return root;
}

const std::string &GetCommonRoot() {
    return g_commonRoot;
}
const std::string &GetDataRoot() {
    return g_dataRoot;
}

bool InitFileSystem(Log &log, const std::string &commonPath, const std::string &dataPath) {
    LogInfo(log) << "Engine path: '" << GetEngineRoot() << "'";
    g_commonRoot = RootFor(commonPath);
    LogInfo(log) << "Common path: '" << g_commonRoot << "'";
    g_dataRoot = RootFor(dataPath);
    // A game archive is read through its save folder, which takes every write.
    if (LooksLikeArchive(g_dataRoot)) {
        std::string reason;
        std::unique_ptr<Archive> archive = Archive::Open(g_dataRoot, reason);
        if (!archive) {
            LogError(log) << "Could not open game archive '" << g_dataRoot << "': " << reason;
            return false;
        }
        LogInfo(log) << "Game archive: '" << g_dataRoot << "'";
        g_dataRoot = WithForwardSlashes(SaveFolderFor(g_dataRoot));
        std::error_code made;
        std::filesystem::create_directories(g_dataRoot, made);
        SetDataArchive(std::move(archive));
    }
    LogInfo(log) << "Data path: '" << g_dataRoot << "'";

    std::error_code error;
    if (g_dataRoot.find('\0') != std::string::npos)
        error = std::make_error_code(std::errc::invalid_argument);
    else
        std::filesystem::current_path(g_dataRoot, error);
    if (error) {
        LogError(log) << "Could not set current path to: '" << g_dataRoot << "'";
        return false;
    }
    return true;
}

// The roots live until the process ends; an archive is closed.
void DeinitFileSystem() {
    SetDataArchive(nullptr);
}

} // namespace tovrak
