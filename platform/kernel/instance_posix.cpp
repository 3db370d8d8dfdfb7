// The one-copy rule on Linux: an flock in the system folder.
#include "platform/instance.h"
#include "platform/kernel/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The lock is an flock on a file in the system folder: only the user can
// reach it, every spelling of the folder leads to the same file, and the
// kernel drops the lock when the process ends, however it ends.
struct Lock {
    int fd = -1;
    std::string path;
};
Lock g_lock;

} // namespace

bool ClaimSingleInstance()
{
    if (g_lock.fd >= 0)
        return true;
    const std::string folder = kernel::SystemDirectory();
    char real[PATH_MAX];
    if (folder.empty() || !realpath(folder.c_str(), real))
        return true; // no folder to share: this copy runs and says why it cannot install
    const std::string path = std::string(real) + "/dovrelin.lock";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == ELOOP && unlink(path.c_str()) == 0)
                continue; // a link in its place is taken away, never followed
            return true;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            close(fd);
            return !held;
        }
        // A copy that was ending may have removed the file after it was
        // opened here: the lock counts only on the file that has the name.
        struct stat locked, named;
        if (fstat(fd, &locked) == 0 && lstat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
            locked.st_ino == named.st_ino) {
            g_lock = Lock{fd, path};
            return true;
        }
        close(fd);
    }
    return true;
}

void ReleaseSingleInstance()
{
    if (g_lock.fd >= 0) {
        unlink(g_lock.path.c_str()); // while still held, so no copy locks a file without a name
        close(g_lock.fd);
        g_lock = Lock{};
    }
    kernel::ReleaseFolders();
}

} // namespace platform
