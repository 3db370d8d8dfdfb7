// The X window that XScreenSaver gives the saver to draw into, watched so
// that the saver ends cleanly when the window goes away before it does.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

namespace platform::host {

// XSCREENSAVER_WINDOW when it names a window, else the root window of the
// default screen; nothing (with a reason) when neither can be had.
std::optional<unsigned long> RootTarget(std::string& error);

class X11Target {
public:
    // Watches the window behind an SDL window made from it.
    explicit X11Target(SDL_Window* window);
    ~X11Target();
    X11Target(const X11Target&) = delete;
    X11Target& operator=(const X11Target&) = delete;

    // Looks at one of SDL's system events (SDL_SYSWMEVENT).
    void See(const SDL_Event& event);
    // Whether the window is gone: destroyed, or refused by the X server.
    bool Gone() const;
};

} // namespace platform::host
