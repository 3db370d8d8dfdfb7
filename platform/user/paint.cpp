// Painting: update regions, erasing and scrolling a window's pixels.
#include "platform/gdi/surface.h"
#include "platform/rect.h"
#include "platform/user/windows.h"

#include <algorithm>

using namespace platform::user;
using platform::Intersect;
using platform::IsEmpty;

// Sends WM_PAINT straight to the window, ahead of anything in the queue; with no update pending it
// does nothing.
void UpdateWindow(HWND hwnd)
{
    Window* w = FindWindow(hwnd);
    if (w && w->visible && w->hasUpdate)
        SendMessage(hwnd, WM_PAINT, 0, 0);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    Window* w = FindWindow(hwnd);
    if (!w || !ps)
        return nullptr;
    *ps = PAINTSTRUCT{};
    // The update rectangle counts only while hasUpdate is set.
    ps->rcPaint = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    const bool erase = w->erase;
    // Both flags are cleared before WM_ERASEBKGND goes out, so an update added while erasing stays
    // pending for the next paint. The handler could also destroy the window, so w is not used
    // after it.
    w->hasUpdate = false;
    w->erase = false;
    // fErase is TRUE when the handler returns 0: the background is still the program's to erase.
    if (erase)
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, 0, 0) ? FALSE : TRUE;
    ps->hdc = GetDC(hwnd);
    return ps->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (ps)
        ReleaseDC(hwnd, ps->hdc);
}

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    Window* w = FindWindow(hwnd);
    if (!w)
        return;
    const RECT client = ClientRect(*w);
    const RECT area = clip ? Intersect(scroll ? *scroll : client, *clip) : scroll ? *scroll : client;
    if (IsEmpty(area))
        return;
    const platform::gdi::Surface screen = platform::gdi::ScreenSurface(w->rect);
    if (!screen)
        return;
    screen.Scroll(area, dx, dy);
    // The strips the scroll uncovers join the update region, to be erased.
    if (dy < 0)
        AddUpdate(*w, Intersect(area, RECT{area.left, area.bottom + dy, area.right, area.bottom}), true);
    // The cut to area matters for long scrolls: with area from 0 to 100, a dy of 150 gives a strip
    // from 0 to 150, cut to 0 to 100.
    if (dy > 0)
        AddUpdate(*w, Intersect(area, RECT{area.left, area.top, area.right, area.top + dy}), true);
    if (dx < 0)
        AddUpdate(*w, Intersect(area, RECT{area.right + dx, area.top, area.right, area.bottom}), true);
    if (dx > 0)
        AddUpdate(*w, Intersect(area, RECT{area.left, area.top, area.left + dx, area.bottom}), true);
}

void ValidateRect(HWND hwnd, const RECT* rect)
{
    Window* w = FindWindow(hwnd);
    if (!w)
        return;
    // A bounding box cannot lose a part; validating all of it, or a
    // rectangle that covers it, empties it.
    if (!rect || platform::Contains(*rect, w->update)) {
        w->hasUpdate = false;
        w->erase = false;
    }
}
