// What the live host takes from Wayland itself: the keys, from a keyboard of
// its own on the connection of SDL's window. SDL reports neither a key held
// as its window takes the keyboard nor that key's release, and a virtual
// keyboard's key (wtype, on-screen keyboards, remote desktops) is often
// such a one: on Wayland the back end takes its keys from here, as on X11
// from the X server's own events.
#pragma once

#include "platform/host/event.h"

#include <SDL.h>

#include <memory>
#include <vector>

namespace platform::host {

class WaylandKeys {
public:
    // Listens on the connection of the window, before it is shown; nothing
    // when it is not a Wayland window or the desktop has no seat.
    static std::unique_ptr<WaylandKeys> Listen(SDL_Window* window);
    ~WaylandKeys();
    WaylandKeys(const WaylandKeys&) = delete;
    WaylandKeys& operator=(const WaylandKeys&) = delete;

    // Whether keys have come, in what SDL's pump has read and run of the
    // connection (a poll() on it does not see them).
    bool Waiting();
    // The keys pressed and released since the last call.
    void Take(std::vector<Event>& events);

    struct Keyboard;

private:
    explicit WaylandKeys(std::unique_ptr<Keyboard> keyboard);
    std::unique_ptr<Keyboard> keyboard_;
};

} // namespace platform::host
