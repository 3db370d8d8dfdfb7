#include "platform/input.h"

#include "platform/user/windows.h"

#include <cstdlib>

namespace platform::input {
namespace {

struct State {
    POINT cursor{0, 0};
    int displayCount = 0;
    WPARAM buttons = 0; // MK_ flags of the buttons held
    Button lastButton = Button::Left;
    DWORD lastDownTime = 0;
    POINT lastDown{-100, -100};
    bool armed = false; // the last press may become a double-click
};

State& TheState()
{
    static State state;
    return state;
}

constexpr DWORD kDoubleClickTime = 500; // ms, Windows' default
constexpr int kDoubleClickSlop = 2;     // pixels either way

// The window that takes input at a point: the newest visible window there.
HWND WindowAt(int x, int y)
{
    const std::vector<HWND> windows = user::LiveWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const user::Window* w = user::FindWindow(*it);
        // Right and bottom lie outside: a window from 0 to 640 takes x = 639 but not 640.
        if (w->visible && x >= w->rect.left && x < w->rect.right && y >= w->rect.top && y < w->rect.bottom)
            return *it;
    }
    return nullptr;
}

// The window with the keyboard focus: the newest visible one.
HWND FocusWindow()
{
    const std::vector<HWND> windows = user::LiveWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (user::FindWindow(*it)->visible)
            return *it;
    return nullptr;
}

// The window the mouse's messages at a point go to: the one there or, beyond
// every window (on another monitor, which the saver keeps black), the focus
// window, as if it had captured the mouse; its client coordinates then lie
// outside its client area.
HWND MouseWindow(int x, int y)
{
    HWND hwnd = WindowAt(x, y);
    return hwnd ? hwnd : FocusWindow();
}

void PostMouse(UINT message, int x, int y)
{
    HWND hwnd = MouseWindow(x, y);
    const user::Window* w = user::FindWindow(hwnd);
    if (!w)
        return;
    PostMessage(hwnd, message, TheState().buttons, MAKELPARAM(WORD(x - w->rect.left), WORD(y - w->rect.top)));
}

WPARAM Flag(Button b) { return b == Button::Left ? MK_LBUTTON : b == Button::Right ? MK_RBUTTON : MK_MBUTTON; }

} // namespace

void Key(WPARAM virtualKey, bool down, bool alt)
{
    HWND hwnd = FocusWindow();
    if (!hwnd)
        return;
    // Repeat count 1; context code (bit 29) with Alt; previous state and
    // transition (bits 30 and 31) set on a release.
    LPARAM lParam = 1;
    if (alt)
        lParam |= LPARAM(1) << 29;
    if (!down)
        lParam |= LPARAM(3) << 30;
    const UINT message =
        alt || virtualKey == VK_MENU ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // A release without Alt gives 0xC0000001; the cast through int32_t extends its sign where
    // LPARAM is wider than 32 bits.
    PostMessage(hwnd, message, virtualKey, LPARAM(int32_t(lParam)));
}

void MouseMove(int x, int y)
{
    State& s = TheState();
    if (x == s.cursor.x && y == s.cursor.y)
        return;
    s.cursor = POINT{x, y};
    PostMouse(WM_MOUSEMOVE, x, y);
}

void MouseButton(Button button, bool down, int x, int y)
{
    State& s = TheState();
    s.cursor = POINT{x, y};
    static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static constexpr UINT kDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    const int i = int(button);
    if (!down) {
        s.buttons = WPARAM(s.buttons & ~Flag(button));
        PostMouse(kUp[i], x, y);
        return;
    }
    s.buttons |= Flag(button);
    const DWORD now = GetTickCount();
    const user::Window* w = user::FindWindow(MouseWindow(x, y));
    const bool isDouble = w && (w->classStyle & CS_DBLCLKS) && s.armed && s.lastButton == button &&
                          now - s.lastDownTime <= kDoubleClickTime && std::abs(x - s.lastDown.x) <= kDoubleClickSlop &&
                          std::abs(y - s.lastDown.y) <= kDoubleClickSlop;
    PostMouse(isDouble ? kDouble[i] : kDown[i], x, y);
    // A double-click ends the pair: a third press starts a new one.
    s.armed = !isDouble;
    s.lastButton = button;
    s.lastDownTime = now;
    s.lastDown = POINT{x, y};
}

// Posts no message, and a later MouseMove to the same point posts none either.
void PlaceCursor(int x, int y) { TheState().cursor = POINT{x, y}; }

int CursorDisplayCount() { return TheState().displayCount; }

bool CloseAllWindows()
{
    bool any = false;
    // PostMessage stands before || so that every window is sent WM_CLOSE, not just the first to
    // accept it.
    for (HWND hwnd : user::LiveWindows())
        any = PostMessage(hwnd, WM_CLOSE, 0, 0) || any;
    return any;
}

} // namespace platform::input

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = platform::input::TheState().cursor;
    return TRUE;
}

int ShowCursor(BOOL show)
{
    int& count = platform::input::TheState().displayCount;
    // Calls add up: two hides take two shows to return to the earlier count.
    count += show ? 1 : -1;
    return count;
}
