// File-system queries and changes over script paths.
#include "filesystem/filesystem.h"

#include "filesystem/overlay.h"

#include <chrono>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include <dirent.h>

namespace tovrak {

namespace fs = std::filesystem;

namespace {

// Leaves path untouched when the sandbox refuses, so callers must test the result before using it.
bool Resolve(std::string_view scriptPath, fs::path &path) {
    std::string osPath;
    if (!ResolveScriptPath(scriptPath, osPath)) return false;
    path = osPath;
    return true;
}

// Looks at the entry itself without following links, so a link that leads nowhere still counts as
// held by the save folder and hides the archive's entry. A status that cannot be read counts as
// absent.
bool OnDisk(const fs::path &path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The game archive's entry for a /data path that the save folder does not hold.
const Archive::Entry *ArchiveOnly(std::string_view scriptPath, const fs::path &path) {
    const Archive::Entry *entry = FindArchiveEntry(scriptPath);
    return entry && !OnDisk(path) ? entry : nullptr;
}

// The disk is asked first and the archive only when nothing is there. A refused path is reported
// as not found, which makes all three predicates below answer false without a case of their own.
fs::file_status Status(std::string_view scriptPath) {
    fs::path path;
    std::error_code error;
    if (!Resolve(scriptPath, path)) return fs::file_status(fs::file_type::not_found);
    const fs::file_status status = fs::status(path, error);
    if (fs::exists(status)) return status;
    if (const Archive::Entry *entry = ArchiveOnly(scriptPath, path))
        return fs::file_status(entry->directory ? fs::file_type::directory
                                                : fs::file_type::regular);
    return status;
}

} // namespace

bool ScriptPathExists(std::string_view path) {
    return fs::exists(Status(path));
}
bool IsScriptFile(std::string_view path) {
    return fs::is_regular_file(Status(path));
}
bool IsScriptDirectory(std::string_view path) {
    return fs::is_directory(Status(path));
}

int GetScriptFileSize(std::string_view scriptPath) {
    fs::path path;
    std::error_code error;
    if (!Resolve(scriptPath, path)) return -1;
    if (const Archive::Entry *entry = ArchiveOnly(scriptPath, path))
        return entry->directory ? -1 : int(uint32_t(entry->size));
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return -1;
    // A file of 3,000,000,000 bytes comes out as -1,294,967,296, because the result is a 32-bit
    // int.
    return int(uint32_t(size)); // the low 32 bits
}

int GetScriptFileModTime(std::string_view scriptPath) {
    fs::path path;
    std::error_code error;
    if (!Resolve(scriptPath, path)) return -1;
    if (const Archive::Entry *entry = ArchiveOnly(scriptPath, path))
        return int(uint32_t(entry->mtime));
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error) return -1;
    // The file clock's epoch is up to the implementation, so the time is moved to the system clock
    // first, which counts from 1970 UTC.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(time).time_since_epoch());
    return int(uint32_t(int64_t(seconds.count())));
}

bool CreateScriptDirectory(std::string_view scriptPath) {
    fs::path path;
    std::error_code error;
    // A name that only the archive has counts as taken, just as an existing folder on disk does.
    if (!Resolve(scriptPath, path) || ArchiveOnly(scriptPath, path)) return false;
    if (!MakeSaveFolders(scriptPath, path.string())) return false;
    // For a folder that already exists, create_directory gives false without setting an error, so
    // that case fails too.
    return fs::create_directory(path, error) && !error;
}

bool RemoveScriptPath(std::string_view scriptPath) {
    fs::path path;
    std::error_code error;
    if (!Resolve(scriptPath, path) || HoldsRoot(path.string())) return false;
    if (ArchiveOnly(scriptPath, path)) return false; // the archive is read-only
    // A missing path is no error to fs::remove, so removing it reports success; a folder must be
    // empty. Removing a saved file lets the archive's entry of the same name show again.
    fs::remove(path, error);
    return !error;
}

bool RenameScriptPath(std::string_view oldScriptPath, std::string_view newScriptPath,
                      bool replace) {
    fs::path from, to;
    std::error_code error;
    if (!Resolve(oldScriptPath, from) || !Resolve(newScriptPath, to)) return false;
    if (HoldsRoot(from.string()) || HoldsRoot(to.string())) return false;
    if (ArchiveOnly(oldScriptPath, from)) return false; // the archive is read-only
    // The disk checks below cannot see a target that exists only in the archive, so it is refused
    // here unless replacing was asked for.
    if (ArchiveOnly(newScriptPath, to) && !replace) return false;
    // A rename does not make parent folders, so those known only from the archive must exist in
    // the save folder before it.
    if (!MakeSaveFolders(newScriptPath, to.string())) return false;
    // The POSIX rename replaces an existing target; unasked, the move we offer never does.
    const fs::file_status target = fs::symlink_status(to, error);
    // A missing target is the usual case and may be reported as an error; only other failures stop
    // the rename.
    if (error && error != std::errc::no_such_file_or_directory) return false;
    if (fs::exists(target)) {
        // Neither status follows links, so a link on either side is not a regular file and cannot
        // take part in a replacement.
        if (!replace || !fs::is_regular_file(target)) return false;
        if (!fs::is_regular_file(fs::symlink_status(from, error)) || error) return false;
    }
    error.clear();
    fs::rename(from, to, error);
    return !error;
}

bool ListScriptDirectory(std::string_view scriptPath, std::vector<std::string> &names) {
    names.clear();
    fs::path path;
    if (!Resolve(scriptPath, path)) return false;
    std::vector<std::string> archived;
    const Archive::Entry *entry = FindArchiveEntry(scriptPath);
    const bool inArchive =
        entry && entry->directory && GetDataArchive()->list(entry->name, archived);
    // With no folder on disk there is nothing to merge, and the archive's names are the whole
    // answer.
    if (inArchive && !OnDisk(path)) {
        names = std::move(archived);
        return true;
    }
    // Read with the C library: the standard iterator ends the process when it runs out of
    // memory inside its non-throwing members; here the script gets "out of memory" instead.
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(path.c_str()), closedir);
    if (!dir) return false;
    while (const dirent *item = readdir(dir.get())) {
        // The name lies in storage that the next readdir may overwrite, so it is copied into the
        // list before the loop goes on.
        const std::string_view name = item->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    // what the save folder holds hides the archive's entry of the same name
    for (std::string &name : archived)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    return true;
}

} // namespace tovrak
