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

// Opens a file for writing from its start, for the user alone: a file of the
// user's of that name is emptied, anything else there but a folder (a link
// above all) is removed, never followed. -1 on failure.
int CreateReplacing(const std::string& path);

} // namespace platform::kernel
