// Making files safely in the folders the program writes to. Internal to platform/.
#pragma once

#include <string>

namespace platform::kernel {

// The user's private folder that GetSystemDirectory names, made if need be:
// DOVRELIN_SYSTEM_DIR if set, else dovrelin in XDG_RUNTIME_DIR, else
// /tmp/dovrelin-UID. Empty when it cannot be made, or is a link, or is not
// the user's alone to write.
std::string SystemDirectory();
// The same folder's name, nothing made; with `scoped`, this copy's scope
// inside it (see ScopeSystemFolder).
std::string SystemDirectoryName(bool scoped);

// Lets go of the temporary files this copy holds (so that other copies see
// them in use) whose names are gone: the program removed them.
void ForgetRemovedTempFiles();
// Removes the scoped folder once it is empty, and the user's folder when
// this copy made it and nothing else is in it.
void RemoveScopedFolders();

// Opens a new file for writing, for the user alone: whatever has the name
// (a file, a link, a hard link to another file) is removed first, never
// written through; only a temporary file that this process made and holds is
// written in place. -1 on failure, or when a folder has the name.
int CreateReplacing(const std::string& path);

} // namespace platform::kernel
