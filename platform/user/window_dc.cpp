/*
 * Makes screen DCs that cover a window's rectangle, or the whole display for a null handle, and
 * releases them only under the same handle.
 */
#include "platform/display.h"
#include "platform/gdi/objects.h"
#include "platform/user/windows.h"

using namespace platform::gdi;

HDC GetDC(HWND hwnd)
{
    platform::Display* display = platform::ActiveDisplay();
    if (!display)
        return nullptr;
    RECT area{0, 0, display->Width(), display->Height()};
    // Checked before NewDc, so a bad handle leaves no DC behind.
    if (hwnd && !platform::user::WindowRect(hwnd, area))
        return nullptr;
    HDC hdc = NewDc(true);
    Dc* dc = FindDc(hdc);
    if (!dc)
        return nullptr;
    dc->area = area;
    dc->window = hwnd;
    return hdc;
}

int ReleaseDC(HWND hwnd, HDC hdc)
{
    Dc* dc = FindDc(hdc);
    if (!dc || !dc->screen || dc->window != hwnd)
        return 0;
    FreeDc(hdc, *dc);
    return 1;
}
