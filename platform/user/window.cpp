/*
 * Keeps the registered classes and the windows in two process-wide tables and builds the window
 * calls on them. CreateWindow copies what it needs from a class into a Window, so SendMessage
 * later reaches the procedure through the handle alone. Showing a hidden window or calling
 * AddUpdate grows its one update rectangle, and WindowToPaint picks a visible window that has one
 * waiting. DestroyWindow takes things down in a fixed order: host, procedure, timers, then the
 * slot and the posted messages.
 */
#include "platform/user/windows.h"

#include "platform/display.h"
#include "platform/kernel/trace.h"
#include "platform/rect.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/user/queue.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace platform::user {
namespace {

// Window handles are small numbers, as Windows' were; a slot is not reused,
// so a destroyed window's handle stays invalid. The desktop has its own.
std::vector<std::unique_ptr<Window>>& Windows()
{
    static std::vector<std::unique_ptr<Window>> windows;
    return windows;
}

const HWND kDesktop = reinterpret_cast<HWND>(uintptr_t(0xFFFF));

std::vector<WindowClass>& Classes()
{
    static std::vector<WindowClass> classes;
    return classes;
}

// Case is ignored, so "Show" and "SHOW" name one class. The pointer goes into a vector that
// RegisterClass may reallocate, so it must not be kept across a registration.
const WindowClass* FindClass(LPCSTR name)
{
    for (const WindowClass& c : Classes())
        if (name && strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    return nullptr;
}

RECT ScreenRect()
{
    const Display* display = ActiveDisplay();
    return display ? RECT{0, 0, display->Width(), display->Height()} : RECT{0, 0, 0, 0};
}

} // namespace

RECT ClientRect(const Window& w) { return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top}; }

void AddUpdate(Window& w, const RECT& r, bool erase)
{
    if (platform::IsEmpty(r))
        return;
    w.erase = w.erase || erase;
    // One bounding box stands for the whole region: (0,0,10,10) joined with (20,20,30,30) becomes
    // (0,0,30,30), which takes in pixels that neither rectangle held.
    w.update = w.hasUpdate ? platform::Bound(w.update, r) : r;
    w.hasUpdate = true;
}

Window* FindWindow(HWND hwnd)
{
    const uintptr_t n = reinterpret_cast<uintptr_t>(hwnd);
    auto& windows = Windows();
    if (n == 0 || n > windows.size())
        return nullptr;
    // Handle 3 reads slot 2; a destroyed window's slot holds null, so its handle answers null too.
    return windows[n - 1].get();
}

HWND NewWindow(const Window& window)
{
    // Each window has its own heap block, so pointers from FindWindow survive the table growing;
    // FreeWindow ends them.
    Windows().push_back(std::make_unique<Window>(window));
    return reinterpret_cast<HWND>(uintptr_t(Windows().size()));
}

void FreeWindow(HWND hwnd)
{
    // The slot is emptied, not erased, since erasing would shift the handles of later windows.
    if (FindWindow(hwnd))
        Windows()[reinterpret_cast<uintptr_t>(hwnd) - 1].reset();
    TheQueue().Forget(hwnd);
}

bool WindowRect(HWND hwnd, RECT& rect)
{
    if (hwnd == kDesktop) {
        rect = ScreenRect();
        return true;
    }
    const Window* w = FindWindow(hwnd);
    if (!w)
        return false;
    rect = w->rect;
    return true;
}

bool TaskHasWindow()
{
    return std::any_of(Windows().begin(), Windows().end(), [](const auto& w) { return w != nullptr; });
}

HWND WindowToPaint()
{
    auto& windows = Windows();
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i] && windows[i]->visible && windows[i]->hasUpdate)
            return reinterpret_cast<HWND>(uintptr_t(i + 1));
    return nullptr;
}

std::vector<HWND> LiveWindows()
{
    std::vector<HWND> live;
    for (size_t i = 0; i < Windows().size(); ++i)
        if (Windows()[i])
            live.push_back(reinterpret_cast<HWND>(uintptr_t(i + 1)));
    return live;
}

} // namespace platform::user

using namespace platform::user;

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || FindClass(wc->lpszClassName))
        return 0;
    Classes().push_back(WindowClass{wc->lpszClassName, wc->style, wc->lpfnWndProc, wc->hInstance, wc->hbrBackground});
    // The first class gets 0xC000, the second 0xC001.
    return ATOM(0xC000 + Classes().size() - 1);
}

HWND CreateWindow(LPCSTR className, LPCSTR, DWORD style, int x, int y, int width, int height, HWND, HMENU,
                  HINSTANCE instance, void*)
{
    const WindowClass* c = FindClass(className);
    if (!c || width < 0 || height < 0)
        return nullptr;
    Window w;
    w.rect = RECT{x, y, x + width, y + height};
    w.instance = instance;
    w.proc = c->proc;
    w.classStyle = c->style;
    w.background = c->background;
    w.style = style;
    HWND hwnd = NewWindow(w);
    // The handle already works while WM_CREATE is handled. A return of -1 refuses the window,
    // which then goes through the full DestroyWindow.
    if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (platform::System* system = platform::ActiveSystem())
        system->WindowMade();
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    if (!FindWindow(hwnd))
        return FALSE;
    if (platform::System* system = platform::ActiveSystem())
        system->WindowEnding();
    // The window must still be in its slot here, or SendMessage would not reach the procedure.
    // Timers and messages left behind by the handler are swept up by the two calls that follow.
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    ForgetTimers(hwnd);
    FreeWindow(hwnd);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int show)
{
    Window* w = FindWindow(hwnd);
    if (!w)
        return FALSE;
    const bool was = w->visible;
    w->visible = show != SW_HIDE;
    if (w->visible && !was)
        AddUpdate(*w, ClientRect(*w), true);
    return was ? TRUE : FALSE;
}

HWND GetDesktopWindow() { return kDesktop; }

void GetWindowRect(HWND hwnd, RECT* rect)
{
    if (rect && !WindowRect(hwnd, *rect))
        *rect = RECT{0, 0, 0, 0};
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const Window* w = FindWindow(hwnd);
    if (!w)
        return 0;
    if (!w->proc)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // The procedure may destroy its own window, so w must not be used after this call.
    return w->proc(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    Window* w = FindWindow(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_ERASEBKGND: {
        if (!w->background)
            return 0;
        HDC hdc = GetDC(hwnd);
        const RECT all = ClientRect(*w);
        FillRect(hdc, &all, w->background);
        ReleaseDC(hwnd, hdc);
        return 1;
    }
    // Nothing is drawn, but the window still goes through a paint: WindowToPaint keeps naming a
    // visible window while its hasUpdate is set.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return 0;
    }
}

WORD GetWindowWord(HWND hwnd, int index)
{
    const Window* w = FindWindow(hwnd);
    if (!w)
        return 0;
    if (index != GWW_HINSTANCE) {
        platform::kernel::TraceUnsupported("GetWindowWord at index " + std::to_string(index));
        return 0;
    }
    // Only the low 16 bits are kept: 0x12345 comes back as 0x2345.
    return WORD(reinterpret_cast<uintptr_t>(w->instance));
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    const Window* w = FindWindow(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = ClientRect(*w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindow(hwnd) ? TRUE : FALSE; }

namespace platform {

HWND CreateTestWindow(HINSTANCE instance)
{
    Window w;
    w.rect = user::ScreenRect();
    w.instance = instance;
    // Set directly, not through ShowWindow, so no update is pending and WindowToPaint passes it
    // over.
    w.visible = true;
    return NewWindow(w);
}

// Sends no WM_DESTROY and does not notify the host, just as CreateTestWindow announced nothing.
void DestroyTestWindow(HWND hwnd) { FreeWindow(hwnd); }

} // namespace platform
