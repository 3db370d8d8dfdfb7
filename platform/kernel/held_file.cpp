#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// How often a name is tried again when another copy took the new file away
// before it was held, or the old one went while it was looked at.
constexpr int kAttempts = 100;

} // namespace

bool StillNamed(const std::string& path, int fd)
{
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

bool RemoveIfUnheld(const std::string& path)
{
    struct stat named;
    if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid())
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Looked at again once locked: only the holder of a file takes its name
    // away, so between this look and the removal the name cannot change.
    const bool removed = flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(path, fd) && unlink(path.c_str()) == 0;
    close(fd);
    return removed;
}

int CreateHeldFile(const std::string& path, mode_t mode, IfTaken ifTaken)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Between its making and its lock another copy may have found the
            // file unheld and taken it away. A file system without flock
            // leaves the file unheld, but made.
            const bool contended = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (!contended && StillNamed(path, fd))
                return fd;
            close(fd);
            continue;
        }
        if (errno != EEXIST || ifTaken == IfTaken::Fail)
            return -1;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                continue; // gone meanwhile
            return -1;
        }
        if (ifTaken == IfTaken::Replace) {
            if (S_ISDIR(st.st_mode)) {
                errno = EISDIR;
                return -1;
            }
            if (unlink(path.c_str()) != 0 && errno != ENOENT)
                return -1;
        } else if (!RemoveIfUnheld(path) && lstat(path.c_str(), &st) == 0) {
            errno = EEXIST; // held, or not the user's to take
            return -1;
        }
    }
    errno = EAGAIN;
    return -1;
}

} // namespace platform
