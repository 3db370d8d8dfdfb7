#include "platform/host/x11.h"

#include "platform/host/options.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdlib>

namespace platform::host {
namespace {

// One target a process: the X error handler has no context of its own.
Window g_window = 0;
unsigned long g_included = 0;
bool g_gone = false;
XErrorHandler g_previous = nullptr;

// An error about the target means it no longer exists, and once it is gone
// every error is one of its consequences (a GC or image of the window's);
// any other error is the previous handler's (SDL's, then Xlib's, which ends
// the process).
int OnError(Display* display, XErrorEvent* error)
{
    if (g_gone ||
        (error->resourceid == g_window &&
         (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch)) ||
        (g_included && error->resourceid == g_included)) {
        g_gone = true;
        return 0;
    }
    return g_previous ? g_previous(display, error) : 0;
}

} // namespace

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
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, g_window, &attributes))
        XSelectInput(display, g_window, attributes.your_event_mask | StructureNotifyMask);
    XSync(display, False);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

X11Target::~X11Target()
{
    if (g_previous)
        XSetErrorHandler(g_previous);
    g_previous = nullptr;
    g_window = 0;
    g_included = 0;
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

void X11Target::Include(unsigned long resource) { g_included = resource; }

} // namespace platform::host
