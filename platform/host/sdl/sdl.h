// The SDL2 back end: the emulated display on a real screen (X11 or Wayland),
// or in the window XScreenSaver gives, in real time. Waiting sleeps in one
// poll() on the display's events and the signal pipe, costing nothing.
#pragma once

#include "platform/host/backend.h"

#include <memory>

namespace platform::host {

// Whether a display can be reached at all.
bool SdlDisplayReachable(const Options& options);
std::unique_ptr<Backend> MakeSdlBackend(const Options& options);

} // namespace platform::host
