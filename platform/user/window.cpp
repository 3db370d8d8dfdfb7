#include "platform/user/windows.h"

#include "platform/user/queue.h"

#include "platform/display.h"
#include "platform/testing.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::user {
namespace {

// Window handles are small numbers, as Windows' were; a slot is not reused,
// so a destroyed window's handle stays invalid.
std::vector<std::unique_ptr<Window>>& Windows()
{
    static std::vector<std::unique_ptr<Window>> windows;
    return windows;
}

} // namespace

Window* FindWindow(HWND hwnd)
{
    const uintptr_t n = reinterpret_cast<uintptr_t>(hwnd);
    auto& windows = Windows();
    if (n == 0 || n > windows.size())
        return nullptr;
    return windows[n - 1].get();
}

HWND NewWindow(const Window& window)
{
    Windows().push_back(std::make_unique<Window>(window));
    return reinterpret_cast<HWND>(uintptr_t(Windows().size()));
}

void FreeWindow(HWND hwnd)
{
    const uintptr_t n = reinterpret_cast<uintptr_t>(hwnd);
    if (FindWindow(hwnd))
        Windows()[n - 1].reset();
}

bool WindowRect(HWND hwnd, RECT& rect)
{
    const Window* w = FindWindow(hwnd);
    if (!w)
        return false;
    rect = w->rect;
    return true;
}

bool TaskHasWindow()
{
    for (const auto& w : Windows())
        if (w)
            return true;
    return false;
}

} // namespace platform::user

using namespace platform::user;

WORD GetWindowWord(HWND hwnd, int index)
{
    const Window* w = FindWindow(hwnd);
    if (!w || index != GWW_HINSTANCE)
        return 0;
    return WORD(reinterpret_cast<uintptr_t>(w->instance));
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    const Window* w = FindWindow(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindow(hwnd) ? TRUE : FALSE; }

namespace platform {

HWND CreateTestWindow(HINSTANCE instance)
{
    Window w;
    const Display* display = ActiveDisplay();
    w.rect = display ? RECT{0, 0, display->Width(), display->Height()} : RECT{};
    w.instance = instance;
    w.visible = true;
    return NewWindow(w);
}

void DestroyTestWindow(HWND hwnd)
{
    FreeWindow(hwnd);
    TheQueue().Forget(hwnd);
}

} // namespace platform

namespace {

void AddUpdate(Window& w, const RECT& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (!w.hasUpdate) {
        w.update = r;
        w.hasUpdate = true;
        return;
    }
    w.update.left = std::min(w.update.left, r.left);
    w.update.top = std::min(w.update.top, r.top);
    w.update.right = std::max(w.update.right, r.right);
    w.update.bottom = std::max(w.update.bottom, r.bottom);
}

} // namespace

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    Window* w = FindWindow(hwnd);
    platform::Display* display = platform::ActiveDisplay();
    if (!w || !display)
        return;
    // Client coordinates; the client area is the whole window.
    RECT area{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    if (scroll)
        area = *scroll;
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
    // The strips the scroll uncovers join the update region.
    if (dy < 0)
        AddUpdate(*w, RECT{area.left, std::max(area.top, area.bottom + dy), area.right, area.bottom});
    if (dy > 0)
        AddUpdate(*w, RECT{area.left, area.top, area.right, std::min(area.bottom, area.top + dy)});
    if (dx < 0)
        AddUpdate(*w, RECT{std::max(area.left, area.right + dx), area.top, area.right, area.bottom});
    if (dx > 0)
        AddUpdate(*w, RECT{area.left, area.top, std::min(area.right, area.left + dx), area.bottom});
    display->NotifyWrite(onScreen);
}

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL)
{
    Window* w = FindWindow(hwnd);
    if (!w)
        return;
    AddUpdate(*w, rect ? *rect : RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
}

void ValidateRect(HWND hwnd, const RECT* rect)
{
    Window* w = FindWindow(hwnd);
    if (!w)
        return;
    // A bounding box cannot lose a part; validating all of it, or a
    // rectangle that covers it, empties it.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom))
        w->hasUpdate = false;
}
