#include "platform/host/sdl/x11.h"

#include "platform/host/options.h"
#include "platform/instance.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform::host {
namespace {

// One target a process: the X error handler has no context of its own.
Window g_window = 0;
bool g_gone = false;
XErrorHandler g_previous = nullptr;
Display* g_display = nullptr; // SDL's connection, which draws into the window

// While the saver draws into another program's window, every X error comes
// of that window going away under it (its GCs and images fail with it, in
// whatever order the server answers): the window counts as gone, and the
// saver ends cleanly instead of at Xlib's default handler.
int OnError(Display*, XErrorEvent*)
{
    g_gone = true;
    return 0;
}

int OnConnectionLost(Display* display)
{
    platform::AbandonCopy();
    std::fprintf(stderr, "dovrelin: the X server %s went away\n", DisplayString(display));
    _exit(2);
}

} // namespace

void EndWithTheServer() { XSetIOErrorHandler(OnConnectionLost); }

std::optional<unsigned long> RootTarget(std::string& error)
{
    if (const char* named = std::getenv("XSCREENSAVER_WINDOW"); named && *named) {
        const std::optional<unsigned long> id = ParseWindowId(named);
        if (!id)
            error = std::string("XSCREENSAVER_WINDOW is not a window id: '") + named + "'";
        return id;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error = "cannot open the X display for --root";
        return std::nullopt;
    }
    const unsigned long root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return root;
}

bool MarkFullScreen(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, info.info.x11.window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&fullScreen), 1);
    return true;
}

X11Target::X11Target(unsigned long window)
{
    g_window = window;
    g_gone = false;
    g_previous = XSetErrorHandler(OnError);
}

bool X11Target::Exists()
{
    if (Display* display = XOpenDisplay(nullptr)) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, g_window, &attributes))
            g_gone = true;
        XSync(display, False);
        XCloseDisplay(display);
    }
    return !g_gone;
}

void X11Target::Watch(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    // Hear of the window's end, keeping what SDL asked of it.
    Display* display = info.info.x11.display;
    g_display = display;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, g_window, &attributes))
        XSelectInput(display, g_window, attributes.your_event_mask | StructureNotifyMask);
    XSync(display, False);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void X11Target::Settle()
{
    if (g_display)
        XSync(g_display, False);
}

X11Target::~X11Target()
{
    g_display = nullptr;
    if (g_previous)
        XSetErrorHandler(g_previous);
    g_previous = nullptr;
    g_window = 0;
}

void X11Target::See(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == g_window)
        g_gone = true;
}

bool X11Target::Gone() const { return g_gone; }

void HearX11Events() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

std::optional<X11Key> KeyOf(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    XEvent x = event.syswm.msg->msg.x11.event;
    if (x.type != KeyPress && x.type != KeyRelease)
        return std::nullopt;
    // Latin-1 symbols are SDL's key codes for the same keys; any other is
    // still a key.
    const KeySym sym = XLookupKeysym(&x.xkey, 0);
    return X11Key{sym > 0 && sym < 0x100 ? SDL_Keycode(sym) : SDLK_UNKNOWN, x.type == KeyPress,
                  (x.xkey.state & Mod1Mask) != 0};
}

} // namespace platform::host
