// Making a new file safely in a folder that others may reach: never through a
// link planted under its name, and held with an flock from the moment the
// name stands, so that a copy of the program tells a file in use from one a
// killed copy left. The kernel's files and the host's outputs are made so.
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// What becomes of whatever has the name already.
enum class IfTaken {
    Fail,     // nothing is made (errno EEXIST)
    Replace,  // it is removed, never written through; a folder stays (EISDIR)
    TakeOver, // a file of the user's that no one holds is removed; anything else stays (EEXIST)
};

// Opens a new, empty file at `path` for writing, with `mode` (less the
// umask), held with an exclusive flock while the descriptor is open. -1,
// with errno set, when it cannot be made.
int CreateHeldFile(const std::string& path, mode_t mode, IfTaken ifTaken);

// Removes `path` when it is a regular file of the user's that no one holds;
// whether it did.
bool RemoveIfUnheld(const std::string& path);

// Whether `path` still names the file open on `fd`.
bool StillNamed(const std::string& path, int fd);

} // namespace platform
