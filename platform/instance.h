// The one-copy rule: whether another copy of the program runs for this user.
#pragma once

namespace platform {

// Claims the program's lock for this user (and system folder). False when
// another copy holds it. The kernel releases it when the process ends,
// however it ends, so a copy that crashed never blocks the next.
bool ClaimSingleInstance();

} // namespace platform
