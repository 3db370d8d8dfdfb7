// The Win32 back end, which makes dovrelin.scr.
#pragma once

#include "platform/host/backend.h"

#include <memory>

namespace platform::host::win32 {

// `notice`, when not empty, is shown in a small box over the full-screen
// picture for as long as it runs.
std::unique_ptr<Backend> MakeWin32Backend(const Options& options, const std::string& notice = {});

} // namespace platform::host::win32
