// One watcher for each display: an flock on a file in the user's runtime
// folder, named by the display. The kernel drops it however the watcher
// ends; the file goes when the watcher ends by its own path.
#pragma once

#include <string>

namespace idle {

enum class Claim { Ours, Taken, Failed };

// Claims the lock for the display; on Failed, `error` says why.
Claim ClaimDisplay(const std::string& display, std::string& error);
// Gives it up and removes its file (also run at exit).
void ReleaseDisplay();

} // namespace idle
