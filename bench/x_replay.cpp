// The saver's requests without its drawing: replays what a run of the
// saver sent its X server (the file DOVRELIN_X_TRACE wrote), each at its
// time from the start, on a window and a pixmap of the same sizes, with
// pixels of nothing. Beside the saver on a server of its own, it shows how
// much of the saver's cost is the requests themselves. Runs until SIGTERM.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The handler does nothing but set this flag; the replay loop and the final wait look at it, so
// the cleanup runs in main and not in the handler.
volatile std::sig_atomic_t g_stop = 0;

void Stop(int) { g_stop = 1; }

// One line of the file: a letter for the kind, the microseconds from the start at which it is due,
// and up to seven numbers, of which those a line lacks stay 0. In the leading 'g' line they are
// the scale, the pixmap's width and height, the view's left and top, and the window's width and
// height.
struct Request {
    char what = 0;
    long long us = 0;
    std::array<int, 7> n{};
};

int64_t NowUs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void SleepUntilUs(int64_t us)
{
    // 2500000 us becomes 2 s and 500000000 ns. The time is absolute on the clock NowUs reads, and
    // a signal ends the sleep early.
    const timespec at{time_t(us / 1000000), long(us % 1000000) * 1000};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dovrelin_x_replay REQUESTS\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::vector<Request> requests;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Request r;
        fields >> r.what >> r.us;
        for (int i = 0; i < 7 && fields >> r.n[size_t(i)]; ++i)
            ;
        requests.push_back(r);
    }
    // The window, pixmap and scale are all made from the 'g' line, so nothing can be replayed
    // unless it comes first.
    if (requests.empty() || requests.front().what != 'g') {
        std::fprintf(stderr, "dovrelin_x_replay: %s holds no requests\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "dovrelin_x_replay: cannot open the X display\n");
        return 2;
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    const std::array<int, 7>& g = requests.front().n;
    const int k = g[0], width = g[1], height = g[2], viewX = g[3], viewY = g[4];
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, unsigned(g[5]), unsigned(g[6]), 0,
                                        depth, InputOutput, visual, CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XGCValues values{};
    // Otherwise copies would bring exposure events, which nothing here reads from the queue.
    values.graphics_exposures = False;
    const GC gc = XCreateGC(display, window, GCGraphicsExposures, &values);
    const Pixmap pixmap = XCreatePixmap(display, window, unsigned(width), unsigned(height), unsigned(depth));
    XRenderPictFormat* format = XRenderFindVisualFormat(display, visual);
    const Picture source = XRenderCreatePicture(display, pixmap, format, 0, nullptr);
    const Picture target = XRenderCreatePicture(display, window, format, 0, nullptr);
    XRenderSetPictureFilter(display, source, const_cast<char*>(FilterNearest), nullptr, 0);
    XTransform scale{};
    // The transform leads from target to source coordinates, so enlarging takes the inverse: at k
    // = 2, target column 100 reads pixmap column 50.
    scale.matrix[0][0] = XDoubleToFixed(1.0 / k);
    scale.matrix[1][1] = XDoubleToFixed(1.0 / k);
    scale.matrix[2][2] = XDoubleToFixed(1.0);
    XRenderSetPictureTransform(display, source, &scale);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                                 unsigned(width), unsigned(height), 32, width * 4);
    XShmSegmentInfo info{};
    XImage* shared =
        XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &info, unsigned(width), unsigned(height));
    info.shmid = shmget(IPC_PRIVATE, size_t(shared->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    info.shmaddr = shared->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    // Linux keeps a segment marked for removal until its last detach and still lets the server
    // attach it, so it cannot outlive the processes using it.
    shmctl(info.shmid, IPC_RMID, nullptr);
    info.readOnly = True;
    XShmAttach(display, &info);
    // The server has worked through the setup before the clock starts, so its cost does not fall
    // on the first requests.
    XSync(display, False);

    // The window onto itself, clipped to the rectangles given before.
    const GC copier = XCreateGC(display, window, GCGraphicsExposures, &values);
    std::vector<XRectangle> clip;
    // The serial number of the last shared-memory put; 0 lets the first one go without waiting.
    unsigned long awaited = 0;
    const int64_t start = NowUs();
    for (size_t i = 1; i < requests.size() && !g_stop; ++i) {
        const Request& r = requests[i];
        const std::array<int, 7>& n = r.n;
        // Due times count from the start and not from the previous request, so a late request goes
        // out at once and the delay does not add up.
        if (start + r.us > NowUs())
            SleepUntilUs(start + r.us);
        switch (r.what) {
        case 'F': XFillRectangle(display, window, gc, n[0], n[1], unsigned(n[2]), unsigned(n[3])); break;
        case 'f': XFillRectangle(display, pixmap, gc, n[0], n[1], unsigned(n[2]), unsigned(n[3])); break;
        case 'c': XCopyArea(display, pixmap, pixmap, gc, n[0], n[1], unsigned(n[2]), unsigned(n[3]), n[4], n[5]); break;
        case 'p': XPutImage(display, pixmap, gc, image, n[0], n[1], n[0], n[1], unsigned(n[2]), unsigned(n[3])); break;
        case 'P': {
            // A rectangle sent onto the window at its scale.
            std::vector<uint32_t> block(size_t(k * n[2]) * size_t(k * n[3]));
            XImage* part =
                XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(block.data()),
                             unsigned(k * n[2]), unsigned(k * n[3]), 32, k * n[2] * 4);
            XPutImage(display, window, gc, part, 0, 0, viewX + k * n[0], viewY + k * n[1], unsigned(k * n[2]),
                      unsigned(k * n[3]));
            // XDestroyImage would free the data too, but the vector owns it.
            part->data = nullptr;
            XDestroyImage(part);
            break;
        }
        case 's':
            // A round trip is made only if the last shared put is not yet known to be processed:
            // with 120 awaited and 118 known, the difference is -2. The signed difference also
            // holds when serial numbers wrap.
            if (long(LastKnownRequestProcessed(display) - awaited) < 0)
                XSync(display, False);
            // Taken before the put, as this is the number the put itself will get.
            awaited = NextRequest(display);
            XShmPutImage(display, pixmap, gc, shared, n[0], n[1], n[0], n[1], unsigned(n[2]), unsigned(n[3]), False);
            break;
        case 'r':
            // Source offsets are given in scaled coordinates, before the transform: at k = 2 an
            // n[0] of 10 gives 20, which the transform takes back to pixmap column 10.
            XRenderComposite(display, PictOpSrc, source, 0, target, k * n[0], k * n[1], 0, 0, viewX + k * n[0],
                             viewY + k * n[1], unsigned(k * n[2]), unsigned(k * n[3]));
            break;
        case 'k':
            clip.push_back(XRectangle{short(n[0]), short(n[1]), (unsigned short)(n[2]), (unsigned short)(n[3])});
            break;
        case 'C':
            // Xlib copies the rectangles into the request, so the list can be emptied at once for
            // the next 'k' lines. The clip is set on the copier alone, and fills through the other
            // GC stay unclipped.
            XSetClipRectangles(display, copier, 0, 0, clip.data(), int(clip.size()), Unsorted);
            clip.clear();
            XCopyArea(display, window, window, copier, n[0], n[1], unsigned(n[2]), unsigned(n[3]), n[4], n[5]);
            break;
        // Xlib gathers requests in its buffer, so the flushes are replayed as well to keep the
        // saver's batches.
        case 'e': XFlush(display); break;
        default: break;
        }
    }
    while (!g_stop)
        pause();
    XShmDetach(display, &info);
    shmdt(info.shmaddr);
    // This memory is the segment's and the next image's is the vector's: neither may reach the
    // free in XDestroyImage.
    shared->data = nullptr;
    XDestroyImage(shared);
    image->data = nullptr;
    XDestroyImage(image);
    // Closing the connection also frees the window, pixmap, pictures and GCs on the server.
    XCloseDisplay(display);
    return 0;
}
