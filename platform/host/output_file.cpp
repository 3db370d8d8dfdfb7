/*
 * Keeps a half-written file from appearing under its final name: the caller fills the descriptor
 * from CreatePartial, closes it, then calls CommitPartial, or RemovePartial on failure.
 */
#include "platform/host/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::host {

int CreatePartial(const std::string& path, std::string& error)
{
    const std::string partial = path + ".part";
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0)
        return fd;
    if (errno == EEXIST)
        error =
            "cannot write " + path + ": " + partial + " is there already (another copy writes it, or one was stopped)";
    else
        error = "cannot write " + path + ": " + std::strerror(errno);
    return -1;
}

// Both names share a directory, so the rename replaces an older file in one step.
bool CommitPartial(const std::string& path) { return std::rename((path + ".part").c_str(), path.c_str()) == 0; }

void RemovePartial(const std::string& path) { unlink((path + ".part").c_str()); }

} // namespace platform::host
