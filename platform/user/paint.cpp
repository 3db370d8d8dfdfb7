// Painting: update regions, erasing and scrolling a window's pixels.
#include "platform/display.h"
#include "platform/user/windows.h"

#include <algorithm>

using namespace platform::user;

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
    ps->rcPaint = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    const bool erase = w->erase;
    w->hasUpdate = false;
    w->erase = false;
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
    platform::Display* display = platform::ActiveDisplay();
    if (!w || !display)
        return;
    RECT area = scroll ? *scroll : ClientRect(*w);
    if (clip) {
        area.left = std::max(area.left, clip->left);
        area.top = std::max(area.top, clip->top);
        area.right = std::min(area.right, clip->right);
        area.bottom = std::min(area.bottom, clip->bottom);
    }
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    const RECT onScreen{area.left + w->rect.left, area.top + w->rect.top, area.right + w->rect.left,
                        area.bottom + w->rect.top};
    display->Scroll(onScreen, dx, dy);
    // The strips the scroll uncovers join the update region, to be erased.
    if (dy < 0)
        AddUpdate(*w, RECT{area.left, std::max(area.top, area.bottom + dy), area.right, area.bottom}, true);
    if (dy > 0)
        AddUpdate(*w, RECT{area.left, area.top, area.right, std::min(area.bottom, area.top + dy)}, true);
    if (dx < 0)
        AddUpdate(*w, RECT{std::max(area.left, area.right + dx), area.top, area.right, area.bottom}, true);
    if (dx > 0)
        AddUpdate(*w, RECT{area.left, area.top, std::min(area.right, area.left + dx), area.bottom}, true);
    display->NotifyWrite(onScreen);
}

void ValidateRect(HWND hwnd, const RECT* rect)
{
    Window* w = FindWindow(hwnd);
    if (!w)
        return;
    // A bounding box cannot lose a part; validating all of it, or a
    // rectangle that covers it, empties it.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom)) {
        w->hasUpdate = false;
        w->erase = false;
    }
}
