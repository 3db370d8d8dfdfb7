// Internal to the Windows adapter: how this process was started, from its
// command line, shared by the adapter's pieces.
#pragma once

#include "platform/host/win32/command_line.h"

#include <windows.h>

namespace win32 {

using platform::host::win32::Mode;

struct Session {
    Mode mode = Mode::Run;
    // The window that /p previews in, or that /c:HWND asks to own the box.
    HWND hwndGiven = nullptr;
    // The saver's window while it exists.
    HWND hwndSaver = nullptr;
};

Session& CurrentSession();

} // namespace win32
