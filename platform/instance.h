// The one-copy rule: whether another copy of the program runs with this
// system folder.
#pragma once

#include <string>

namespace platform {

// Gives this copy a system folder of its own inside the user's, named by
// what it draws on (a display, a window): copies with different scopes run
// side by side, each with its own lock and files. (On Windows every copy
// has a folder of its own, named by its scope and its process number.)
void ScopeSystemFolder(const std::string& scope);
// Gives this copy a folder of its own in the user's, named by its process
// number: for a copy that shows nothing on a screen (headless), which is no
// second copy of the screen saver however many run at once.
void ScopeSystemFolderToThisCopy();

// Claims the program's lock for its scope: an flock in the system folder on
// Linux, the mutex Local\Dovrelin.ScreenSaver (with ".scope" after it when
// scoped) on Windows. False when another copy holds it. The system releases
// it when the process ends, however it ends, so a copy that crashed never
// blocks the next.
bool ClaimSingleInstance();
// At the end of the program, however it ends: gives the lock up and removes
// its file, lets go of the temporary files whose names the program removed,
// and takes away the scoped folder (and the user's folder, if this copy made
// it) once nothing is left in it.
void ReleaseSingleInstance();
// The program's end without its own clean-up (its display gone, or not
// answering after a signal): removes every file this copy made, its folder
// and its lock.
void AbandonCopy();

} // namespace platform
