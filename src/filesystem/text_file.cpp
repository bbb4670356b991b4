#include "filesystem/text_file.h"

#include "filesystem/file.h"
#include "filesystem/filesystem.h"

#include <algorithm>
#include <climits>

namespace tovrak {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kMaxText = INT_MAX; // a script string's length is a 32-bit value

// The file's reference, dropped when it goes out of scope.
struct FileHold {
    File *file;
    ~FileHold() {
        if (file) file->drop();
    }
};

} // namespace

TextFileResult ReadScriptTextFile(std::string_view scriptPath, std::string &text) {
    FileHold hold{OpenScriptFile(scriptPath, FILE_MODE_READ)};
    if (!hold.file) return TEXT_FILE_NOT_OPENED;
    text.clear();
    char buffer[kChunk];
    // read to the end rather than by the size asked first: an archive entry has no file size
    for (int n; (n = hold.file->read(buffer, static_cast<int>(sizeof buffer))) > 0;) {
        if (text.size() + static_cast<std::size_t>(n) > kMaxText) return TEXT_FILE_READ_ERROR;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return hold.file->close() ? TEXT_FILE_OK : TEXT_FILE_READ_ERROR;
}

TextFileResult WriteScriptTextFile(std::string_view scriptPath, std::string_view text) {
    const std::string partial = std::string(scriptPath) + ".partial";
    {
        FileHold hold{OpenScriptFile(partial, FILE_MODE_WRITE)};
        if (!hold.file) return TEXT_FILE_NOT_OPENED;
        bool ok = true;
        for (std::size_t at = 0; ok && at < text.size(); at += kChunk) {
            const int n = static_cast<int>(std::min(kChunk, text.size() - at));
            ok = hold.file->write(text.data() + at, n) == n;
        }
        ok = hold.file->close() && ok;
        if (!ok) {
            RemoveScriptPath(partial);
            return TEXT_FILE_WRITE_ERROR;
        }
    }
    if (!RenameScriptPath(partial, scriptPath, true)) {
        RemoveScriptPath(partial);
        return TEXT_FILE_WRITE_ERROR;
    }
    return TEXT_FILE_OK;
}

} // namespace tovrak
