#include "platform/host/win32/screen.h"

#include "platform/host/win32/notice.h"
#include "platform/host/win32/wide.h"

#include <windows.h>

#include <mmsystem.h> // after windows.h, whose types it uses

#include <algorithm>
#include <utility>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform::host::win32 {
namespace {

constexpr wchar_t kClassName[] = L"TamrelScreenSaver"; // the saver's own class name, as tools look for it
// How often a copy looks whether it is asked to end from outside, and a
// preview whether the window it lives in is still there.
constexpr int64_t kWatchUs = 500000;
// The event that the uninstaller sets to end every copy of the saver in the
// session, full screen or preview, before it takes the program away
// (packaging/windows/dovrelin.nsi names it too).
constexpr wchar_t kEndEvent[] = L"Local\\Dovrelin.EndEveryCopy";
// A wait shorter than this, between two of the program's writes, does not
// watch the message queue: input waits for the next look at it.
constexpr int64_t kWatchQueueUs = 20000;
// How long the queue may go unread while the program draws (two frames):
// under Wine each read is a round trip to its server, which at every frame
// cost a fifth of the saver's CPU there.
constexpr int64_t kPeekEveryUs = 33000;

// Sending this many pixels more costs Wine and the X server more than one
// more send does.
constexpr long long kApartPixels = 16384;

// NtDelayExecution where it sleeps to the microsecond without leaving the
// process, as Wine's does (its waits on objects go through its server, and
// overshoot by up to a millisecond); null on Windows, whose sleep keeps to
// the system's timer tick.
using Delay = LONG(NTAPI*)(BOOLEAN alertable, const LARGE_INTEGER* interval);
Delay ExactDelay()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version"))
        return nullptr;
    return reinterpret_cast<Delay>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDelayExecution")));
}

class WindowScreen : public Screen {
public:
    WindowScreen() = default;
    ~WindowScreen() override;
    WindowScreen(const WindowScreen&) = delete;
    WindowScreen& operator=(const WindowScreen&) = delete;

    bool Make(const ScreenRect& saver, const std::vector<ScreenRect>& black, HWND parent, const std::string& notice,
              std::string& error);

    uint8_t* Pixels() override { return static_cast<uint8_t*>(bits_); }
    int Pitch() const override { return size_.width * 4; }
    Extent Size() const override { return size_; }
    void Show(const std::vector<ScreenRect>& changed) override;
    void Pump(std::vector<Event>& events) override;
    void Sleep(int64_t untilUs) override;
    bool Gone() override;
    void ShowCursor(bool shown) override;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Mouse(HWND from, Event::Kind kind, Event::Button button, bool down, LPARAM lParam);
    // Has what was drawn on the window since the last call reach the screen.
    void SendOn();

    HWND saver_ = nullptr;
    std::vector<HWND> black_;
    HWND parent_ = nullptr;
    HANDLE parentProgram_ = nullptr;
    bool parentGone_ = false;
    HANDLE ending_ = nullptr; // set from outside: every copy ends
    bool endAsked_ = false;
    int64_t watchedUs_ = 0; // when the copy last looked for its parent and the ending
    HDC window_ = nullptr;  // the saver window's own DC
    HDC memory_ = nullptr;
    HBITMAP picture_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
    Extent size_;
    HANDLE timer_ = nullptr;
    bool finePeriod_ = false;
    Delay exactDelay_ = ExactDelay();
    bool cursorShown_ = true;
    bool destroyed_ = false;
    // Whether the queue must be read at the next pump: a wait that watched
    // it ended.
    bool peekDue_ = true;
    int64_t peekedUs_ = 0;
    std::vector<Event> queued_;
};

bool RegisterClassOnce()
{
    static const bool registered = [] {
        WNDCLASSW wc{};
        // A DC of each window's own: one that the system hands out afresh for
        // every frame is set up afresh (under Wine, reading the X server's
        // font defaults each time).
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = DefWindowProcW; // each window is given the screen's own procedure
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = kClassName;
        wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
        return RegisterClassW(&wc) != 0;
    }();
    return registered;
}

bool WindowScreen::Make(const ScreenRect& saver, const std::vector<ScreenRect>& black, HWND parent,
                        const std::string& notice, std::string& error)
{
    if (!RegisterClassOnce()) {
        error = "cannot register the saver's window class";
        return false;
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto make = [&](const ScreenRect& a, DWORD exStyle, DWORD style, HWND owner) {
        HWND hwnd = CreateWindowExW(exStyle, kClassName, L"Dovrelin", style, a.x, a.y, a.width, a.height, owner,
                                    nullptr, instance, nullptr);
        if (hwnd) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowScreen::Procedure));
        }
        return hwnd;
    };
    parent_ = parent;
    if (parent) {
        saver_ = make(saver, 0, WS_CHILD | WS_VISIBLE | WS_DISABLED, parent);
        DWORD program = 0;
        GetWindowThreadProcessId(parent, &program);
        parentProgram_ = OpenProcess(SYNCHRONIZE, FALSE, program);
    } else {
        // Its frames are drawn around the notice, when it has one.
        saver_ = make(saver, WS_EX_TOPMOST, WS_POPUP | WS_CLIPCHILDREN, nullptr);
        for (const ScreenRect& a : black)
            if (HWND hwnd = make(a, WS_EX_TOPMOST, WS_POPUP, nullptr))
                black_.push_back(hwnd);
    }
    if (!saver_) {
        error = "cannot open the saver's window (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    window_ = GetDC(saver_);
    RECT client;
    GetClientRect(saver_, &client);
    size_ = Extent{std::max<int>(client.right, 1), std::max<int>(client.bottom, 1)};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size_.width;
    info.bmiHeader.biHeight = -size_.height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    memory_ = CreateCompatibleDC(nullptr);
    picture_ = memory_ ? CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0) : nullptr;
    if (!picture_ || !bits_) {
        error = "cannot make the saver's picture of " + std::to_string(size_.width) + " x " +
                std::to_string(size_.height) + " pixels";
        return false;
    }
    previous_ = SelectObject(memory_, picture_);
    // Short sleeps keep their length: the system's timer ticks every 15.6 ms
    // unless asked otherwise.
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer_) {
        timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
        finePeriod_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
    ending_ = CreateEventW(nullptr, TRUE, FALSE, kEndEvent);
    if (!parent && !notice.empty())
        OpenNotice(saver_, notice); // said on stderr too, when it cannot be shown
    if (!parent) {
        for (HWND hwnd : black_)
            ShowWindow(hwnd, SW_SHOWNA);
        ShowWindow(saver_, SW_SHOW);
        SetForegroundWindow(saver_);
    }
    UpdateWindow(saver_);
    return true;
}

WindowScreen::~WindowScreen()
{
    ShowCursor(true);
    for (HWND hwnd : black_)
        DestroyWindow(hwnd);
    if (saver_ && !destroyed_) {
        ReleaseDC(saver_, window_);
        DestroyWindow(saver_);
    }
    if (memory_) {
        if (previous_)
            SelectObject(memory_, previous_);
        DeleteDC(memory_);
    }
    if (picture_)
        DeleteObject(picture_);
    if (timer_)
        CloseHandle(timer_);
    if (ending_)
        CloseHandle(ending_);
    if (finePeriod_)
        timeEndPeriod(1);
    if (parentProgram_)
        CloseHandle(parentProgram_);
}

LRESULT CALLBACK WindowScreen::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* screen = reinterpret_cast<WindowScreen*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return screen ? screen->Handle(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

void WindowScreen::Mouse(HWND from, Event::Kind kind, Event::Button button, bool down, LPARAM lParam)
{
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (from != saver_)
        MapWindowPoints(from, saver_, &at, 1);
    Event e{kind};
    e.button = button;
    e.down = down;
    e.x = at.x;
    e.y = at.y;
    queued_.push_back(e);
}

LRESULT WindowScreen::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool preview = parent_ != nullptr;
    using K = Event::Kind;
    using B = Event::Button;
    switch (message) {
    case WM_ERASEBKGND: return 1; // the picture covers it
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        const RECT& r = ps.rcPaint;
        if (hwnd == saver_)
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory_, r.left, r.top, SRCCOPY);
        else
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        if (!preview && !cursorShown_) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (!preview) {
            Event e{K::Key};
            e.key = static_cast<uint16_t>(wParam);
            e.down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            e.alt = (lParam & (1 << 29)) != 0;
            queued_.push_back(e);
        }
        return 0; // no menu, no Alt+F4 of the system's own
    case WM_MOUSEMOVE:
        if (!preview)
            Mouse(hwnd, K::MouseMove, B::Left, false, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
        if (preview)
            return 0;
        const B button = (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)   ? B::Left
                         : (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) ? B::Right
                                                                                  : B::Middle;
        const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
        Mouse(hwnd, K::MouseButton, button, down, lParam);
        return 0;
    }
    case WM_ACTIVATEAPP:
        // Another program came to the front: the saver gives way.
        if (!preview && !wParam)
            queued_.push_back(Event{K::Close});
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER)
            return 0; // the saver is already running
        break;
    case WM_CLOSE:
    case WM_ENDSESSION: queued_.push_back(Event{K::Close}); return 0;
    case WM_DESTROY:
        if (hwnd == saver_)
            destroyed_ = true;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void WindowScreen::Show(const std::vector<ScreenRect>& changed)
{
    if (destroyed_ || changed.empty())
        return;
    // Wine sends what was drawn on a window since it last did as one
    // rectangle that bounds it all: rectangles far apart (a character's old
    // place and its new one) are each sent on by themselves.
    long long area = 0;
    RECT bounds{changed[0].x, changed[0].y, changed[0].x, changed[0].y};
    for (const ScreenRect& v : changed) {
        area += (long long)v.width * v.height;
        bounds.left = std::min<LONG>(bounds.left, v.x);
        bounds.top = std::min<LONG>(bounds.top, v.y);
        bounds.right = std::max<LONG>(bounds.right, v.x + v.width);
        bounds.bottom = std::max<LONG>(bounds.bottom, v.y + v.height);
    }
    const bool apart = (long long)(bounds.right - bounds.left) * (bounds.bottom - bounds.top) > area + kApartPixels;
    for (size_t i = 0; i < changed.size(); ++i) {
        const ScreenRect& v = changed[i];
        BitBlt(window_, v.x, v.y, v.width, v.height, memory_, v.x, v.y, SRCCOPY);
        if (apart || i + 1 == changed.size())
            SendOn();
    }
}

void WindowScreen::SendOn()
{
    GdiFlush();
    // Wine sends a window's drawing on at the program's looks at its input.
    // GetAsyncKeyState is one that asks Wine's server only now and then (it
    // keeps the answer 50 ms), where PeekMessage asks it every time; the
    // queue itself is read by Pump. On Windows it costs next to nothing.
    GetAsyncKeyState(VK_LBUTTON);
}

void WindowScreen::Pump(std::vector<Event>& events)
{
    const int64_t now = ClockUs();
    if (!peekDue_ && now - peekedUs_ < kPeekEveryUs)
        return;
    peekDue_ = false;
    peekedUs_ = now;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            queued_.push_back(Event{Event::Kind::Close});
            continue;
        }
        DispatchMessageW(&msg);
    }
    events.insert(events.end(), queued_.begin(), queued_.end());
    queued_.clear();
}

void WindowScreen::Sleep(int64_t untilUs)
{
    int64_t waitUs = untilUs < 0 ? -1 : std::max<int64_t>(0, untilUs - ClockUs());
    if (parent_)
        waitUs = waitUs < 0 ? kWatchUs : std::min(waitUs, kWatchUs);
    LARGE_INTEGER due;
    due.QuadPart = -waitUs * 10; // relative, in 100 ns
    // The timer goes off once; a wait that ended for a message leaves it
    // set, and the next wait sets it afresh.
    if (waitUs >= 0 && waitUs < kWatchQueueUs) {
        if (exactDelay_) {
            exactDelay_(FALSE, &due);
        } else if (timer_ && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
            WaitForSingleObject(timer_, INFINITE);
        } else {
            ::Sleep(DWORD(waitUs / 1000));
        }
        return;
    }
    peekDue_ = true;
    // The ending first: a wait it ends says so by its index, 0.
    HANDLE handles[2];
    DWORD count = 0;
    if (ending_)
        handles[count++] = ending_;
    DWORD woke;
    if (waitUs < 0) {
        woke = MsgWaitForMultipleObjectsEx(count, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    } else if (timer_ && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
        handles[count++] = timer_;
        woke = MsgWaitForMultipleObjectsEx(count, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    } else {
        woke =
            MsgWaitForMultipleObjectsEx(count, handles, DWORD((waitUs + 999) / 1000), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    endAsked_ = endAsked_ || (ending_ && woke == WAIT_OBJECT_0);
}

bool WindowScreen::Gone()
{
    if (destroyed_ || parentGone_ || endAsked_)
        return true;
    // Each look asks the system (under Wine, its server): now and then.
    const int64_t now = ClockUs();
    if (now - watchedUs_ < kWatchUs)
        return false;
    watchedUs_ = now;
    endAsked_ = ending_ && WaitForSingleObject(ending_, 0) == WAIT_OBJECT_0;
    if (parent_) {
        const bool programEnded = parentProgram_ && WaitForSingleObject(parentProgram_, 0) == WAIT_OBJECT_0;
        parentGone_ = programEnded || !IsWindow(parent_);
    }
    return parentGone_ || endAsked_;
}

void WindowScreen::ShowCursor(bool shown)
{
    if (parent_ || shown == cursorShown_)
        return;
    cursorShown_ = shown;
    ::ShowCursor(shown ? TRUE : FALSE);
    if (!shown)
        SetCursor(nullptr);
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        auto* list = reinterpret_cast<std::vector<ScreenRect>*>(data);
        const RECT& r = info.rcMonitor;
        const ScreenRect a{r.left, r.top, r.right - r.left, r.bottom - r.top};
        if (info.dwFlags & MONITORINFOF_PRIMARY)
            list->insert(list->begin(), a);
        else
            list->push_back(a);
    }
    return TRUE;
}

} // namespace

std::vector<ScreenRect> Monitors()
{
    // Real pixels, not the desktop's scaled ones: the manifest makes the
    // program aware of each monitor's scale.
    std::vector<ScreenRect> list;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list));
    if (list.empty())
        list.push_back(ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    return list;
}

int RefreshRate()
{
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1)
        return int(mode.dmDisplayFrequency);
    return 60;
}

int64_t ClockUs()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart / frequency * 1000000 + now.QuadPart % frequency * 1000000 / frequency;
}

Spot CursorOnScreen()
{
    POINT at{0, 0};
    GetCursorPos(&at);
    return Spot{at.x, at.y};
}

bool WindowExists(uintptr_t window) { return window && IsWindow(reinterpret_cast<HWND>(window)); }

Extent ClientSize(uintptr_t window)
{
    RECT r{};
    GetClientRect(reinterpret_cast<HWND>(window), &r);
    return Extent{r.right - r.left, r.bottom - r.top};
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style, uintptr_t owner)
{
    return MessageBoxW(reinterpret_cast<HWND>(owner), ToWide(text).c_str(), ToWide(caption).c_str(), style);
}

std::unique_ptr<Screen> Screen::Open(const ScreenRect& saver, const std::vector<ScreenRect>& black, uintptr_t parent,
                                     const std::string& notice, std::string& error)
{
    auto screen = std::make_unique<WindowScreen>();
    if (!screen->Make(saver, black, reinterpret_cast<HWND>(parent), notice, error))
        return nullptr;
    return screen;
}

} // namespace platform::host::win32
