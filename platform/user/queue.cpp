/*
 * Feeds the program's message loop from posted messages, a quit flag, windows that need painting
 * and a list of timers. GetMessage and PeekMessage both ask NextMessage, which tries these sources
 * in a fixed order; when none has a message, GetMessage waits on the host until input or the next
 * timer. Quit, paint and timer messages are not stored here but made when asked for.
 * DispatchMessage then hands a message to a timer's procedure or to its window.
 */
#include "platform/user/queue.h"

#include "platform/system.h"
#include "platform/user/windows.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace platform::user {
namespace {

struct Timer {
    HWND hwnd;
    UINT id;
    UINT elapse;
    uint32_t due;
    TIMERPROC proc;
};

struct State {
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
};

State& TheState()
{
    static State state;
    return state;
}

uint32_t Now()
{
    System* system = ActiveSystem();
    return system ? system->Now() : 0;
}

bool InRange(UINT message, UINT first, UINT last)
{
    // 0 and 0 mean no filter, as on Windows; otherwise both ends are included.
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The earliest due timer that passes the filter, if one is due now.
Timer* DueTimer(HWND hwnd)
{
    Timer* due = nullptr;
    // One reading of the clock serves the whole search, and equal due ticks go to the timer listed
    // first. The pointer returned holds only until the list changes.
    const uint32_t now = Now();
    for (Timer& t : TheState().timers)
        if ((!hwnd || t.hwnd == hwnd) && TicksUntil(t.due, now) <= 0 && (!due || TicksUntil(t.due, due->due) < 0))
            due = &t;
    return due;
}

std::optional<uint32_t> NextDeadline()
{
    // Stays empty without timers, which makes the wait last until input.
    std::optional<uint32_t> next;
    for (const Timer& t : TheState().timers)
        if (!next || TicksUntil(t.due, *next) < 0)
            next = t.due;
    return next;
}

// One message for the filter, in Windows' order: posted messages (input
// among them), the quit message, painting, then timers that are due.
bool NextMessage(MSG& msg, HWND hwnd, UINT first, UINT last, bool remove)
{
    State& s = TheState();
    if (TheQueue().TakePosted(msg, hwnd, first, last, remove))
        return true;
    // The quit message belongs to no window, so the hwnd filter does not hold it back.
    if (s.quit && InRange(WM_QUIT, first, last)) {
        msg = MSG{nullptr, WM_QUIT, WPARAM(s.quitCode), 0, Now(), POINT{0, 0}};
        if (remove)
            s.quit = false;
        return true;
    }
    // There is nothing stored to remove, so remove plays no part: the message can come again until
    // the window no longer needs painting.
    if (InRange(WM_PAINT, first, last))
        if (HWND paint = WindowToPaint(); paint && (!hwnd || paint == hwnd)) {
            msg = MSG{paint, WM_PAINT, 0, 0, Now(), POINT{0, 0}};
            return true;
        }
    if (InRange(WM_TIMER, first, last))
        if (Timer* t = DueTimer(hwnd)) {
            msg =
                MSG{t->hwnd, WM_TIMER, WPARAM(t->id), LPARAM(reinterpret_cast<uintptr_t>(t->proc)), Now(), POINT{0, 0}};
            // With a period of 100, a timer due at 1000 but taken at 1350 is next due at 1450. A
            // mere peek leaves it due.
            if (remove)
                t->due = Now() + t->elapse; // a late timer fires once, not once a missed period
            return true;
        }
    return false;
}

} // namespace

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

bool Passes(const MSG& msg, HWND hwnd, UINT first, UINT last)
{
    if (hwnd && msg.hwnd != hwnd)
        return false;
    return InRange(msg.message, first, last);
}

bool Queue::TakePosted(MSG& msg, HWND hwnd, UINT first, UINT last, bool remove)
{
    // The first match is taken, so messages the filter passes over keep their order.
    const auto it =
        std::find_if(posted_.begin(), posted_.end(), [&](const MSG& m) { return Passes(m, hwnd, first, last); });
    if (it == posted_.end())
        return false;
    msg = *it;
    if (remove)
        posted_.erase(it);
    return true;
}

void Queue::Forget(HWND hwnd)
{
    std::erase_if(posted_, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

void ForgetTimers(HWND hwnd)
{
    std::erase_if(TheState().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

} // namespace platform::user

using namespace platform::user;

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A message for a window that does not exist is refused, as on Windows.
    if (hwnd && !FindWindow(hwnd))
        return FALSE;
    TheQueue().Post(MSG{hwnd, message, wParam, lParam, GetTickCount(), POINT{0, 0}});
    return TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    MSG found{};
    if (!NextMessage(found, hwnd, first, last, (remove & PM_REMOVE) != 0))
        return FALSE;
    if (msg)
        *msg = found;
    return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last)
{
    MSG found{};
    // A wait may end without a message that fits, so the sources are asked again after each one.
    while (!NextMessage(found, hwnd, first, last, true)) {
        // Nothing to do: wait for input or the next timer, costing no CPU.
        platform::System* system = platform::ActiveSystem();
        if (!system)
            return FALSE; // nothing could ever arrive
        system->Wait(NextDeadline());
    }
    if (msg)
        *msg = found;
    return found.message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // Keys that stand for a character: letters, digits, space, Return, Tab,
    // Backspace and Escape.
    const WPARAM vk = msg->wParam;
    // Letters come out in lower case whatever Shift does: 'A' (65) gives 'a' (97). 0 means the key
    // has no character.
    WPARAM ch = 0;
    if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_TAB || vk == VK_BACK ||
        vk == VK_ESCAPE)
        ch = vk;
    else if (vk >= 'A' && vk <= 'Z')
        ch = WPARAM(vk - 'A' + 'a');
    if (!ch)
        return FALSE;
    const UINT message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    TheQueue().Post(MSG{msg->hwnd, message, ch, msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    // NextMessage put the timer's procedure in lParam; a timer without one goes to the window as
    // WM_TIMER.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode)
{
    // A flag rather than a posted message, so messages already waiting come first; a second call
    // before it is taken replaces the exit code.
    TheState().quit = true;
    TheState().quitCode = exitCode;
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc)
{
    if (hwnd && !FindWindow(hwnd))
        return 0;
    auto& timers = TheState().timers;
    const auto it =
        std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    const Timer timer{hwnd, id, elapse, GetTickCount() + elapse, proc};
    if (it != timers.end())
        *it = timer; // setting a timer again restarts it
    else
        timers.push_back(timer);
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id)
{
    // Timer messages are made on request, so a firing that was due but not yet taken is cancelled
    // too.
    const auto n = std::erase_if(TheState().timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return n ? TRUE : FALSE;
}

DWORD GetTickCount() { return Now(); }
