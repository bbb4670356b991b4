#include "filesystem/file.h"

#include "filesystem/regular_file.h"

#include <unistd.h>

namespace tovrak {

File::~File() {
    close();
}

bool File::open(int mode, const std::string &osPath) {
    close();
    // Directories, pipes and devices are never files of ours; links were checked by the sandbox.
    file_ = OpenRegularFile(osPath, mode, FOLLOW_LINKS);
    if (!file_) return false;
    mode_ = mode;
    return true;
}

bool File::openContent(const std::vector<unsigned char> &bytes) {
    close();
    // A real (unnamed, already removed) file, so that reading, seeking and the end-of-file
    // flag behave exactly as for files on disk.
    std::FILE *file = std::tmpfile();
    if (!file) return false;
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) ||
        std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    file_ = file;
    mode_ = 0;
    return true;
}

bool File::close() {
    if (!file_) return true;
    // A write that failed earlier leaves only the error flag behind; a save must also be on
    // the disk before it may replace an older one.
    bool ok = mode_ == 0 || !std::ferror(file_);
    if (mode_ != 0) ok = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    // The handle is gone either way.
    file_ = nullptr;
    mode_ = -1;
    name_.clear();
    return ok;
}

int File::tell() {
    return file_ ? int(std::ftell(file_)) : -1;
}

bool File::seek(int offset, int origin) {
    if (!file_) return false;
    int whence;
    switch (origin) {
    case SEEK_ORIGIN_BEGIN: whence = SEEK_SET; break;
    case SEEK_ORIGIN_CURRENT: whence = SEEK_CUR; break;
    case SEEK_ORIGIN_END: whence = SEEK_END; break;
    default: return false;
    }
    return std::fseek(file_, offset, whence) == 0;
}

int File::read(void *buffer, int size) {
    if (!isReadable() || size < 0) return -1;
    if (size == 0) return 0;
    return int(std::fread(buffer, 1, size_t(size), file_));
}

int File::write(const void *buffer, int size) {
    if (!isWriteable() || size < 0) return -1;
    if (size == 0) return 0;
    // once a write has failed, the file has a hole: nothing later counts as written
    if (std::ferror(file_)) return 0;
    return int(std::fwrite(buffer, 1, size_t(size), file_));
}

bool File::flush() {
    return file_ && std::fflush(file_) == 0 && !std::ferror(file_);
}

bool File::eof() {
    return !file_ || std::feof(file_) != 0;
}

} // namespace tovrak
