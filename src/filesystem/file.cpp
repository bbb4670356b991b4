#include "filesystem/file.h"

#include <filesystem>
#include <system_error>

namespace tovrak {

File::~File() {
    close();
}

bool File::open(int mode, const std::string &osPath) {
    close();
    static const char *const kModes[] = {"rb", "wb", "ab"};
    if (osPath.empty() || mode < 0 || mode > 2) return false;
    if (osPath.find('\0') != std::string::npos) return false;
    // Some C libraries open a directory for reading; it is never a file of ours.
    std::error_code error;
    if (std::filesystem::is_directory(osPath, error)) return false;
    file_ = std::fopen(osPath.c_str(), kModes[mode]);
    if (!file_) return false;
    mode_ = mode;
    return true;
}

bool File::close() {
    if (!file_) return true;
    const bool ok = std::fclose(file_) == 0;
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
    return int(std::fwrite(buffer, 1, size_t(size), file_));
}

bool File::flush() {
    return file_ && std::fflush(file_) == 0;
}

bool File::eof() {
    return !file_ || std::feof(file_) != 0;
}

} // namespace tovrak
