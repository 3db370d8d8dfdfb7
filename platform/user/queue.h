// The program's message queue and timers. Internal to platform/.
#pragma once

#include "platform/win31.h"

#include <cstdint>
#include <deque>

namespace platform::user {

class Queue {
public:
    void Post(const MSG& msg) { posted_.push_back(msg); }
    // The first posted message for the window filter and in the range;
    // taken out of the queue when `remove`.
    bool TakePosted(MSG& msg, HWND hwnd, UINT first, UINT last, bool remove);
    // Drops what was posted to a window that no longer exists.
    void Forget(HWND hwnd);

private:
    std::deque<MSG> posted_;
};

Queue& TheQueue();

// Whether a message passes a PeekMessage or GetMessage filter: a window
// (null for every window of the program) and a range (0, 0 for all).
bool Passes(const MSG& msg, HWND hwnd, UINT first, UINT last);

// Takes out the timers of a window that is being destroyed.
void ForgetTimers(HWND hwnd);

} // namespace platform::user
