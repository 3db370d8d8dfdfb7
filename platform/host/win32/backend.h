// The Win32 back end, which makes dovrelin.scr.
#pragma once

#include "platform/host/backend.h"

#include <memory>

namespace platform::host::win32 {

std::unique_ptr<Backend> MakeWin32Backend(const Options& options);

} // namespace platform::host::win32
