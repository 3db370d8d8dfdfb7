// Today's screen saver command line, as Windows passes it to a .scr.
#pragma once

#include <cstdint>

namespace platform::host::win32 {

enum class Mode { Run, Preview, Configure, ChangePassword, Install, Invalid };

struct SaverCommand {
    Mode mode;
    // The window after /p or /c: (0 when none was given).
    uintptr_t window;
};

// "/s" runs, "/c" or "/c:HWND" configures, "/p HWND" previews in HWND, "/a"
// asks for a password change; letters in either case, after '/' or '-'.
// "/install", the word alone, is the Start menu entry's: it makes the
// program the screen saver again (current_saver.h).
// Nothing at all means configure; any other switch runs the saver, as
// Windows 3.1 did. A preview without a window number is Invalid.
SaverCommand ParseCommandLine(const char* szCmdLine);

} // namespace platform::host::win32
