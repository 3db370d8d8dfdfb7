// The one-copy rule: whether another copy of the program runs with this
// system folder.
#pragma once

#include <string>

namespace platform {

// Gives this copy a system folder of its own inside the user's, named by
// what it draws on (a display, a window): copies with different scopes run
// side by side, each with its own lock and files.
void ScopeSystemFolder(const std::string& scope);
// Removes the scoped folder again once it is empty, and the user's folder
// when this copy made it and nothing else is in it.
void ReleaseSystemScope();

// Claims the program's lock in its system folder. False when another copy
// holds it. The kernel releases it when the process ends, however it ends,
// so a copy that crashed never blocks the next.
bool ClaimSingleInstance();
// Gives the lock up and removes its file, at the end of the program.
void ReleaseSingleInstance();
// Lets go of the temporary files this copy holds (so that other copies see
// them in use) whose names are gone: the program removed them. A host calls
// it when the program ends.
void ForgetRemovedTempFiles();

} // namespace platform
