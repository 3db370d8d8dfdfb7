// USER's windows as the rest of the platform sees them. Internal to platform/.
#pragma once

#include "platform/win31.h"

#include <string>

namespace platform::user {

struct Window {
    RECT rect{};            // on the screen; the client area is all of it
    HINSTANCE instance = nullptr;
    WNDPROC proc = nullptr; // null for a window that handles no messages
    std::string className;
    DWORD style = 0;
    bool visible = false;
    RECT update{};          // bounding box of the update region
    bool hasUpdate = false;
};

// The window behind a handle, or null when it is none (or was destroyed).
Window* FindWindow(HWND hwnd);
HWND NewWindow(const Window& window);
void FreeWindow(HWND hwnd);

// The screen rectangle of a live window; false for a handle that is none.
bool WindowRect(HWND hwnd, RECT& rect);
// Whether the program has a window now.
bool TaskHasWindow();

} // namespace platform::user
