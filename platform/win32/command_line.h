// Internal to the Windows adapter: today's screen saver command line.
#pragma once

#include "platform/win32/session.h"

namespace win32 {

struct SaverCommand {
    Mode mode;
    // The window after /p or /c: (null when none was given).
    HWND hwnd;
};

// "/s" runs, "/c" or "/c:HWND" configures, "/p HWND" previews in HWND, "/a"
// asks for a password change; letters in either case, after '/' or '-'.
// Nothing at all means configure; any other switch runs the saver, as
// Windows 3.1 did. A preview without a window number is Invalid.
SaverCommand ParseCommandLine(const char* szCmdLine);

} // namespace win32
