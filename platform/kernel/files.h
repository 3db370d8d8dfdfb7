// Making files safely in the folders the program writes to. Internal to platform/.
#pragma once

#include <string>

namespace platform::kernel {

// The user's private folder, and this copy's scope in it (see
// ScopeSystemFolder; the user's folder itself when there is none).
struct SystemFolders {
    std::string user, own;
    bool Empty() const { return own.empty(); }
};

// The folders GetSystemDirectory names, made if need be: DOVRELIN_SYSTEM_DIR
// if set; else the first of dovrelin in XDG_RUNTIME_DIR (when that is the
// user's own), /tmp/dovrelin-UID and .cache/dovrelin-HOST in the home folder
// that is, or can be made, the user's alone: a link, or a folder of someone
// else's or that others may write to, is passed over. Empty, with errno set
// for the first one passed over, when none is.
SystemFolders MakeSystemFolders();
// The folders the last MakeSystemFolders gave, nothing made: empty after
// RemoveScopedFolders.
SystemFolders LastSystemFolders();
// This copy's folder of them.
std::string SystemDirectory();

// Lets go of the temporary files this copy holds (so that other copies see
// them in use) whose names are gone: the program removed them.
void ForgetRemovedTempFiles();
// Removes the temporary files this copy still holds, and lets go of them.
void RemoveHeldTempFiles();
// Removes this copy's scope once it is empty, and the user's folder when
// this copy made it and nothing else is in it.
void RemoveScopedFolders();

// Opens a new file for writing, for the user alone: whatever has the name
// (a file, a link, a hard link to another file) is removed first, never
// written through; only a temporary file that this process made and holds is
// written in place. -1 on failure, or when a folder has the name.
int CreateReplacing(const std::string& path);

} // namespace platform::kernel
