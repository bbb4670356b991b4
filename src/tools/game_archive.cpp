/*
 * Packs a game folder into a zip through libzip. PackGame lists the whole tree first, sorts it,
 * then adds the entries one by one to an archive opened under a temporary name beside the target.
 * Scripts pass through CompileScript in memory, so packing writes no .nutc into the folder, while
 * other files are read and copied unchanged. A refused or failed entry adds a line to the result
 * and the walk goes on, so one run reports the problems of all entries. The rename onto the real
 * name comes last, after an error-free walk and a successful zip_close.
 */
#include "tools/game_archive.h"

#include "tools/script_compiler.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tovrak::tools {

namespace fs = std::filesystem;

namespace {

// An empty file is a success and leaves bytes empty; AddBytes then stores an entry of zero length.
bool ReadWhole(const fs::path &path, std::vector<unsigned char> &bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// libzip keeps the bytes until the archive is written, and frees them itself.
bool AddBytes(zip_t *zip, const std::string &name, const std::vector<unsigned char> &bytes) {
    // (it never frees an empty one, so none is made)
    void *copy = bytes.empty() ? nullptr : std::malloc(bytes.size());
    if (!bytes.empty() && !copy) return false;
    if (copy) std::memcpy(copy, bytes.data(), bytes.size());
    // The last argument hands the copy over to libzip. Until this call succeeds the copy is still
    // ours, hence the free below.
    zip_source_t *source = zip_source_buffer(zip, copy, bytes.size(), copy != nullptr);
    if (!source) {
        std::free(copy);
        return false;
    }
    // A successful add makes the archive the owner of the source. After a failed one the source is
    // still ours, and freeing it frees the copy with it, so a second free here would be wrong.
    if (zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

} // namespace

PackResult PackGame(const fs::path &folder, const fs::path &archive) {
    PackResult result;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        result.errors.push_back(folder.string() + ": not a folder");
        return result;
    }
    std::vector<fs::path> entries;
    // An error also ends this loop, so the check after it is what tells a failed listing from a
    // finished one.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        entries.push_back(it->path());
    if (error) {
        result.errors.push_back(folder.string() + ": cannot list the folder: " + error.message());
        return result;
    }
    // Directory order is unspecified; sorting gives the same entry order each run and puts a
    // folder ahead of its contents.
    std::sort(entries.begin(), entries.end());

    fs::path partial = archive;
    partial += ".partial";
    int code = 0;
    zip_t *zip = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        result.errors.push_back(archive.string() + ": cannot create the archive");
        return result;
    }
    for (const fs::path &path : entries) {
        // For folder "game", "game/lib/a.nut" gives "lib/a.nut", with forward slashes on every
        // platform.
        const std::string name = path.lexically_relative(folder).generic_string();
        // The link itself is looked at, not its target. With a status that follows links, a linked
        // file would pass as a regular one.
        const fs::file_status status = fs::symlink_status(path, error);
        if (fs::is_symlink(status)) {
            result.errors.push_back(path.string() + ": a link; archives hold no links");
        } else if (fs::is_directory(status)) {
            if (zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                result.errors.push_back(path.string() + ": cannot add the folder");
        } else if (!fs::is_regular_file(status)) {
            result.errors.push_back(path.string() + ": neither a file nor a folder");
        } else if (path.extension() == ".nutc") {
            continue; // made afresh from its source, or left out with none
        } else if (path.extension() == ".nut") {
            std::vector<unsigned char> compiled;
            // "lib/a.nut" is compiled under the name "/data/lib/a.nut" and stored as "lib/a.nutc".
            const CompileResult compile = CompileScript(path, "/data/" + name, compiled);
            if (!compile.ok) {
                result.errors.push_back(compile.error);
            } else if (!AddBytes(zip, CompiledPath(name).generic_string(), compiled)) {
                result.errors.push_back(path.string() + ": cannot add the compiled script");
            } else {
                ++result.scripts;
                ++result.files;
            }
        } else {
            std::vector<unsigned char> bytes;
            if (!ReadWhole(path, bytes) || !AddBytes(zip, name, bytes))
                result.errors.push_back(path.string() + ": cannot add the file");
            else
                ++result.files;
        }
    }
    if (!result.errors.empty()) {
        zip_discard(zip);
        fs::remove(partial, error);
        return result;
    }
    // The entries are written out here. On failure the handle stays open, so its message is read
    // before zip_discard frees it; on success it is gone and must not be used again.
    if (zip_close(zip) != 0) {
        result.errors.push_back(archive.string() +
                                ": cannot write the archive: " + zip_strerror(zip));
        zip_discard(zip);
        fs::remove(partial, error);
        return result;
    }
    fs::rename(partial, archive, error);
    if (error) {
        result.errors.push_back(archive.string() +
                                ": cannot write the archive: " + error.message());
        fs::remove(partial, error);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tovrak::tools
