#include "platform/user/queue.h"

#include "platform/user/windows.h"

#include <algorithm>

namespace platform::user {

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

bool Passes(const MSG& msg, HWND hwnd, UINT first, UINT last)
{
    if (hwnd && msg.hwnd != hwnd)
        return false;
    if (first == 0 && last == 0)
        return true;
    return msg.message >= first && msg.message <= last;
}

bool Queue::TakePosted(MSG& msg, HWND hwnd, UINT first, UINT last, bool remove)
{
    const auto it = std::find_if(posted_.begin(), posted_.end(),
                                 [&](const MSG& m) { return Passes(m, hwnd, first, last); });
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

} // namespace platform::user

using namespace platform::user;

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A message for a window that does not exist is refused, as on Windows.
    if (hwnd && !FindWindow(hwnd))
        return FALSE;
    TheQueue().Post(MSG{hwnd, message, wParam, lParam, 0, POINT{0, 0}});
    return TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    MSG found{};
    if (!TheQueue().TakePosted(found, hwnd, first, last, (remove & PM_REMOVE) != 0))
        return FALSE;
    if (msg)
        *msg = found;
    return TRUE;
}
