/*
 * Opens a path as a descriptor, checks that descriptor, and only then wraps it in a stdio stream.
 * Checking the open descriptor rather than the path makes sure that the file tested is the file
 * used.
 */
#include "filesystem/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrak {

std::FILE *OpenRegularFile(const std::string &osPath, int mode, LinkRule links) {
    static const int kFlags[] = {O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC,
                                 O_WRONLY | O_CREAT | O_APPEND};
    static const char *const kModes[] = {"rb", "wb", "ab"};
    if (osPath.empty() || mode < 0 || mode > 2 || osPath.find('\0') != std::string::npos) {
        errno = EINVAL;
        return nullptr;
    }
    // Non-blocking, so that a pipe or a device answers at once and is then refused below.
    int flags = kFlags[mode] | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == REPLACE_LINKS) flags |= O_NOFOLLOW;
    int fd = ::open(osPath.c_str(), flags, 0666);
    // With O_NOFOLLOW a link at the end of the path fails with ELOOP. Here unlink removes the link
    // and not its target, and O_EXCL makes the second open fail if the name has been taken again
    // meanwhile.
    if (fd < 0 && errno == ELOOP && links == REPLACE_LINKS && mode != 0 &&
        unlink(osPath.c_str()) == 0)
        fd = ::open(osPath.c_str(), flags | O_EXCL | O_CREAT, 0666);
    if (fd < 0) return nullptr;
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    // Non-blocking mode was only for the open; it is taken off before stdio uses the descriptor.
    const int status = fcntl(fd, F_GETFL);
    if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return nullptr;
    }
    std::FILE *file = fdopen(fd, kModes[mode]);
    if (!file) ::close(fd);
    return file;
}

} // namespace tovrak
