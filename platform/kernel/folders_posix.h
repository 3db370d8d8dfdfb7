// The private folders on Linux as the lock and the sweep need them.
// Internal to platform/.
#pragma once

#include <string>

namespace platform::kernel {

// The user's private folder, and this copy's scope in it (the user's folder
// itself when there is none).
struct SystemFolders {
    std::string user, own;
    bool Empty() const { return own.empty(); }
};

// The folders SystemDirectory names, made if need be (see files.h). Empty,
// with errno set for the first one passed over, when none is.
SystemFolders MakeSystemFolders();
// The folders the last MakeSystemFolders gave, nothing made: empty after
// ReleaseFolders.
SystemFolders LastSystemFolders();

} // namespace platform::kernel
