#include "platform/instance.h"

#include "platform/kernel/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

bool ClaimSingleInstance()
{
    const std::string dir = kernel::SystemDirectory();
    if (dir.empty())
        return true; // no folder to install into: the program will say so
    // The lock is on the folder itself, so no lock file is left behind; the
    // descriptor stays open for the life of the process.
    static int fd = -1;
    if (fd >= 0)
        return true;
    fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        fd = -1;
        return false;
    }
    return true;
}

} // namespace platform
