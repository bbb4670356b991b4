/*
 * Holds the one open game archive and answers, for /data script paths, what it contains and which
 * save folders a write needs. Each lookup first turns the script path into an archive name, so
 * with no archive set, or for another root, nothing is found and callers go on with the disk
 * alone.
 */
#include "filesystem/overlay.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tovrak {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<Archive> g_archive;

// "/data/a//b/" gives "a/b"; false for other roots or names the archive cannot hold.
bool ArchiveName(std::string_view scriptPath, std::string &name) {
    if (!g_archive || scriptPath.substr(0, 5) != "/data") return false;
    const std::string_view rest = scriptPath.substr(5);
    // The root must be a whole path element: "/dataset" leaves "set" here and is refused.
    if (!rest.empty() && rest[0] != '/' && rest[0] != '\\') return false;
    std::string slashes(rest);
    for (char &c : slashes)
        if (c == '\\') c = '/';
    name = Archive::Normalise(slashes);
    // An empty name is accepted only for the root itself, as from "/data" or "/data//". If
    // anything but slashes was given, an empty name means that it was refused.
    return !name.empty() || slashes.find_first_not_of('/') == std::string::npos;
}

} // namespace

void SetDataArchive(std::unique_ptr<Archive> archive) {
    g_archive = std::move(archive);
}

const Archive *GetDataArchive() {
    return g_archive.get();
}

const Archive::Entry *FindArchiveEntry(std::string_view scriptPath) {
    std::string name;
    if (!ArchiveName(scriptPath, name)) return nullptr;
    return g_archive->find(name);
}

bool MakeSaveFolders(std::string_view scriptPath, const std::string &osPath) {
    std::string name;
    if (!ArchiveName(scriptPath, name) || name.empty()) return true;
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) return true;
    const Archive::Entry *parent = g_archive->find(name.substr(0, slash));
    if (!parent || !parent->directory) return true; // as in a folder: the write will fail
    std::error_code error;
    fs::create_directories(fs::path(osPath).parent_path(), error);
    return !error;
}

std::string SaveFolderFor(const std::string &archivePath) {
    std::string name = fs::path(archivePath).stem().string();
    for (char &c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'))
            c = '_';
    // A leading dot would hide the folder or make it "." or "..", so ".demo.zip" becomes
    // "game.demo", while "my game.zip" becomes "my_game".
    if (name.empty() || name[0] == '.') name.insert(0, "game");
    const char *xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    // A relative XDG_DATA_HOME is ignored, as the XDG convention asks.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char *home = std::getenv("HOME");
        base = fs::path(home && home[0] ? home : "/tmp") / ".local" / "share";
    }
    return (base / "tovrak" / name).string();
}

} // namespace tovrak
