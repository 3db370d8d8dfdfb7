// The floor of a live picture on an X server: a client that only wakes 60
// times a second and sends one request (a pixel filled on a window of its
// own), so that the live benchmark can set the saver beside what waking at
// the display's rate costs at the least. Runs until SIGTERM.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Stop(int) { g_stop = 1; }

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "dovrelin_x_reference: cannot open the X display\n");
        return 2;
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 64, 64, 0, 0, 0);
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XSync(display, False);
    constexpr long kFrameNs = 1000000000L / 60;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (unsigned long n = 0; !g_stop; ++n) {
        next.tv_nsec += kFrameNs;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        XSetForeground(display, gc, n & 0xffffff);
        XFillRectangle(display, window, gc, 0, 0, 1, 1);
        XFlush(display);
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
