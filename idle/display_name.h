// A display's one name, however its variable spells it: the watcher's lock
// is named by it, so that one watcher runs for each display.
#pragma once

#include <string>

namespace idle {

// An X display: ":0", ":0.0" and "unix:0" are one display, ":0"; a screen
// number is dropped, a remote host kept.
std::string X11DisplayName(const std::string& display);
// A Wayland socket: as WAYLAND_DISPLAY names it, relative to the runtime
// folder or absolute; the socket's absolute path, links resolved.
std::string WaylandDisplayName(const std::string& display, const std::string& runtimeDir);

} // namespace idle
