// The web back end: the emulated display on a canvas that fills the
// browser's window, at the same whole factors as on a desktop, in real
// time on the browser's timer.
#pragma once

#include "platform/host/backend.h"

#include <memory>

namespace platform::host::web {

std::unique_ptr<Backend> MakeWebBackend(const Options& options);

} // namespace platform::host::web
