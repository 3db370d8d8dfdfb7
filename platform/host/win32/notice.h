// A small box of text at the top left of the saver's full-screen window, in
// the system's message font, light on dark grey: what the user should know
// of this show (a quotation file broken since it was chosen). The pointer
// and the keys go through it to the saver; it goes with the saver's window.
// Internal to the Win32 back end (screen.cpp), free of <windows.h> as
// screen.h is.
#pragma once

#include <string>

namespace platform::host::win32 {

// Opens the box over `window` (an HWND) with `text` (UTF-8); false when it
// cannot be made.
bool OpenNotice(void* window, const std::string& text);

} // namespace platform::host::win32
