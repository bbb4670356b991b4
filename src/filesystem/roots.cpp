// The engine, common and data roots.
#include "filesystem/filesystem.h"

#include "engine/log.h"
#include "filesystem/paths.h"

#include <filesystem>
#include <system_error>

namespace tovrak {

namespace {

std::string g_commonRoot;
std::string g_dataRoot;

std::string RootFor(const std::string &path) {
    if (std::filesystem::path(path).is_absolute()) return WithForwardSlashes(path);
    return JoinPath(GetEngineRoot(), path);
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

// Nothing to release: the roots live until the process ends.
void DeinitFileSystem() {}

} // namespace tovrak
