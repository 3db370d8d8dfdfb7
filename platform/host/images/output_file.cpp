/*
 * Gives an output file its final name only once it is whole: it is written under a partial name,
 * then renamed, or removed on failure.
 */
#include "platform/host/images/output_file.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace platform::host {

std::string CannotWrite(const std::string& path, int error)
{
    return "cannot write " + path + (error ? std::string(": ") + std::strerror(error) : "");
}

int CreatePartial(const std::string& path, std::string& error)
{
    const std::string partial = path + ".part";
    const int fd = CreateHeldFile(partial, 0666, IfTaken::TakeOver);
    if (fd >= 0)
        return fd;
    if (errno == EEXIST)
        error = "cannot write " + path + ": " + partial +
                " is there already (another copy writes it, or it is not a file of yours)";
    else
        error = CannotWrite(path, errno);
    return -1;
}

bool CommitPartial(const std::string& path, int fd, std::string& error)
{
    if (std::rename((path + ".part").c_str(), path.c_str()) != 0) {
        // Kept before RemovePartial, whose unlink and close may overwrite errno.
        const int why = errno;
        RemovePartial(path, fd);
        error = CannotWrite(path, why);
        return false;
    }
    if (close(fd) != 0) { // a failed write that the system reports only now
        const int why = errno;
        // The rename has been done by now, so the file to remove bears its final name.
        unlink(path.c_str());
        error = CannotWrite(path, why);
        return false;
    }
    return true;
}

// With a negative fd the partial name is still unlinked; only the close is skipped.
void RemovePartial(const std::string& path, int fd)
{
    unlink((path + ".part").c_str());
    if (fd >= 0)
        close(fd);
}

} // namespace platform::host
