// The one-copy rule: whether another copy of the program runs with this
// system folder.
#pragma once

namespace platform {

// Claims the program's lock in its system folder. False when another copy
// holds it. The kernel releases it when the process ends, however it ends,
// so a copy that crashed never blocks the next.
bool ClaimSingleInstance();
// Gives the lock up and removes its file, at the end of the program.
void ReleaseSingleInstance();

} // namespace platform
