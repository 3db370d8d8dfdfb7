#include "platform/user/windows.h"

#include "platform/display.h"
#include "platform/testing.h"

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

void DestroyTestWindow(HWND hwnd) { FreeWindow(hwnd); }

} // namespace platform
