// USER's windows as the rest of the platform sees them. Internal to platform/.
#pragma once

#include "platform/win31.h"

#include <string>
#include <vector>

namespace platform::user {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
};

struct Window {
    RECT rect{}; // on the screen; the client area is all of it
    HINSTANCE instance = nullptr;
    WNDPROC proc = nullptr; // null for a window that handles no messages
    UINT classStyle = 0;
    HBRUSH background = nullptr;
    DWORD style = 0;
    bool visible = false;
    RECT update{}; // bounding box of the update region
    bool hasUpdate = false;
    bool erase = false; // the update region still needs its background
};

// The window behind a handle, or null when it is none (or was destroyed).
Window* FindWindow(HWND hwnd);
HWND NewWindow(const Window& window);
void FreeWindow(HWND hwnd);
// The program's windows that are alive, in order of creation.
std::vector<HWND> LiveWindows();

// A window's client area in client coordinates: all of the window.
RECT ClientRect(const Window& w);
// Adds a rectangle (client coordinates) to the window's update region.
void AddUpdate(Window& w, const RECT& r, bool erase);

// The screen rectangle of a live window; false for a handle that is none.
bool WindowRect(HWND hwnd, RECT& rect);
// Whether the program has a window now.
bool TaskHasWindow();
// The first visible window with a non-empty update region, or null.
HWND WindowToPaint();

} // namespace platform::user
