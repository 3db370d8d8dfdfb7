#include "platform/user/windows.h"

namespace platform::user {

bool WindowRect(HWND, RECT&) { return false; }

bool TaskHasWindow() { return false; }

} // namespace platform::user
