// USER's windows as the rest of the platform sees them. Internal to platform/.
#pragma once

#include "platform/win31.h"

namespace platform::user {

// The screen rectangle of a live window; false for a handle that is none.
bool WindowRect(HWND hwnd, RECT& rect);
// Whether the program has a window now.
bool TaskHasWindow();

} // namespace platform::user
