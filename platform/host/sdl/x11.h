// What the live host asks of X11 itself: the window that XScreenSaver gives
// the saver to draw into, watched so that the saver ends cleanly when the
// window goes away before it does; and full screen without waiting.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

namespace platform::host {

// From now on, losing the connection to the X server (the server ended or
// was killed) removes this copy's files and ends it with one line, exit 2:
// the program cannot run its own clean-up inside Xlib.
void EndWithTheServer();

// XSCREENSAVER_WINDOW when it names a window, else the root window of the
// default screen; nothing (with a reason) when neither can be had.
std::optional<unsigned long> RootTarget(std::string& error);

// Marks a window that is not yet shown as full screen, as a window manager
// reads it when the window is mapped. SDL's own full screen would wait up to
// 100 ms for a window manager to answer, at start and at exit. False when
// the window is not an X11 one.
bool MarkFullScreen(SDL_Window* window);

// A key pressed or released on the X server, as its event came: SDL names a
// key by the keymap it read at start, and drops one it cannot name (a
// virtual keyboard's, whose keymap comes with it), so the X11 back end takes
// its keys from here. Nothing for any other event.
struct X11Key {
    SDL_Keycode key; // the key's symbol in the first column of the keymap now
    bool down;
    bool alt;
};
std::optional<X11Key> KeyOf(const SDL_Event& event);
// From now on SDL hands over the X server's own events (for KeyOf).
void HearX11Events();

class X11Target {
public:
    // From now on an X error about this window means that it is gone, not
    // the end of the process.
    explicit X11Target(unsigned long window);
    ~X11Target();
    X11Target(const X11Target&) = delete;
    X11Target& operator=(const X11Target&) = delete;

    // Asks the X server whether the window exists.
    bool Exists();
    // Hears of the window's end through the SDL window made from it.
    void Watch(SDL_Window* window);
    // Looks at one of SDL's system events (SDL_SYSWMEVENT).
    void See(const SDL_Event& event);
    // Takes the server's answers to what was sent so far, so that its errors
    // about the window come while they are still heard here (SDL's end puts
    // back Xlib's own handler).
    void Settle();
    // Whether the window is gone: destroyed, or refused by the X server.
    bool Gone() const;
};

} // namespace platform::host
