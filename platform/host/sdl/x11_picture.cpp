#include "platform/host/sdl/x11_picture.h"

#include "platform/host/frame.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <optional>
#include <string>
#include <vector>

namespace platform::host {
namespace {

bool g_refused = false;
int Refused(::Display*, XErrorEvent*)
{
    g_refused = true;
    return 0;
}

// Shared memory reaches only a server on this machine.
bool Local(::Display* display)
{
    const std::string name = DisplayString(display);
    return name.rfind(":", 0) == 0 || name.rfind("unix:", 0) == 0;
}

int Shift(unsigned long mask) { return mask ? std::countr_zero(mask) : 0; }

// A 32-bit image in memory shared with the server.
struct Shared {
    ::Display* display = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo info{};
    bool attached = false;

    bool Make(::Display* d, Visual* visual, int depth, int width, int height)
    {
        display = d;
        image = XShmCreateImage(d, visual, unsigned(depth), ZPixmap, nullptr, &info, unsigned(width), unsigned(height));
        if (!image || image->bits_per_pixel != 32)
            return false;
        info.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (info.shmid < 0)
            return false;
        info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
        // Gone once both ends have let go, however the program ends.
        shmctl(info.shmid, IPC_RMID, nullptr);
        if (info.shmaddr == reinterpret_cast<char*>(-1)) {
            info.shmaddr = nullptr;
            return false;
        }
        image->data = info.shmaddr;
        info.readOnly = True;
        // A server that cannot reach the segment says so only in an error.
        XSync(d, False);
        g_refused = false;
        const XErrorHandler previous = XSetErrorHandler(Refused);
        XShmAttach(d, &info);
        XSync(d, False);
        XSetErrorHandler(previous);
        attached = !g_refused;
        return attached;
    }
    ~Shared()
    {
        if (display && attached)
            XShmDetach(display, &info);
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        if (info.shmaddr)
            shmdt(info.shmaddr);
    }
};

} // namespace

struct X11Picture::Server {
    ::Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int completion = 0;
    unsigned long awaited = 0; // the last request that reads the shared image
    Shared desktop;            // the desktop's pixels, one real pixel each
    Pixmap pixmap = 0;         // the same, on the server
    Picture source = 0;        // the pixmap, scaled
    Picture target = 0;        // the window

    ~Server()
    {
        if (display && target)
            XRenderFreePicture(display, target);
        if (display && source)
            XRenderFreePicture(display, source);
        if (display && pixmap)
            XFreePixmap(display, pixmap);
        if (display && gc)
            XFreeGC(display, gc);
        if (display)
            XFlush(display);
    }

    // Shared memory may be written again: the server has done the last
    // request that reads it.
    void Settle()
    {
        if (long(LastKnownRequestProcessed(display) - awaited) >= 0)
            return;
        XEventsQueued(display, QueuedAfterReading);
        if (long(LastKnownRequestProcessed(display) - awaited) < 0)
            XSync(display, False);
    }
};

std::unique_ptr<X11Picture> X11Picture::Make(SDL_Window* window, Extent screen, const Placement& placement)
{
    const ScreenRect& v = placement.view;
    const Extent& d = placement.desktop;
    if (placement.Shrunk() || d.width <= 0 || d.height <= 0 || v.width % d.width != 0 || v.height % d.height != 0 ||
        v.width / d.width != v.height / d.height)
        return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    auto s = std::make_unique<Server>();
    s->display = info.info.x11.display;
    s->window = info.info.x11.window;
    int eventBase = 0, errorBase = 0;
    if (!Local(s->display) || !XShmQueryExtension(s->display) ||
        !XRenderQueryExtension(s->display, &eventBase, &errorBase))
        return nullptr;
    XWindowAttributes a;
    // SDL makes its windows DirectColor where it can, with a colour map
    // that leaves each channel's value as it is.
    if (!XGetWindowAttributes(s->display, s->window, &a) ||
        (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor))
        return nullptr;
    XRenderPictFormat* format = XRenderFindVisualFormat(s->display, a.visual);
    if (!format)
        return nullptr;
    const int k = v.width / d.width;
    if (!s->desktop.Make(s->display, a.visual, a.depth, d.width, d.height))
        return nullptr;
    s->gc = XCreateGC(s->display, s->window, 0, nullptr);
    s->pixmap = XCreatePixmap(s->display, s->window, unsigned(d.width), unsigned(d.height), unsigned(a.depth));
    s->source = XRenderCreatePicture(s->display, s->pixmap, format, 0, nullptr);
    s->target = XRenderCreatePicture(s->display, s->window, format, 0, nullptr);
    // Each real pixel takes the emulated one under it. A sample falls in
    // the middle of a real pixel, at least 1/(2k) of an emulated pixel from
    // its edge: far more than the rounding of 1/k to 16 bits costs across
    // any screen.
    XRenderSetPictureFilter(s->display, s->source, const_cast<char*>(FilterNearest), nullptr, 0);
    XTransform scale{};
    scale.matrix[0][0] = XDoubleToFixed(1.0 / k);
    scale.matrix[1][1] = XDoubleToFixed(1.0 / k);
    scale.matrix[2][2] = XDoubleToFixed(1.0);
    XRenderSetPictureTransform(s->display, s->source, &scale);
    s->completion = XShmGetEventBase(s->display) + ShmCompletion;

    const Visual* visual = a.visual;
    PixelLayout layout{Shift(visual->red_mask), Shift(visual->green_mask), Shift(visual->blue_mask),
                       a.depth == 32 ? ~uint32_t(visual->red_mask | visual->green_mask | visual->blue_mask) : 0};
    auto picture = std::unique_ptr<X11Picture>(new X11Picture(std::move(s), screen, placement));
    picture->frame_ = std::make_unique<Frame>(d, Placement{d, ScreenRect{0, 0, d.width, d.height}}, layout);
    return picture;
}

X11Picture::X11Picture(std::unique_ptr<Server> server, Extent screen, const Placement& placement)
    : server_(std::move(server)), screen_(screen), placement_(placement),
      factor_(placement.view.width / placement.desktop.width)
{
}

X11Picture::~X11Picture() = default;

unsigned long X11Picture::Target() const { return server_->target; }

void X11Picture::Forget(bool settle)
{
    if (settle)
        XSync(server_->display, False);
    // A GC outlives the window it was made for, and its memory is ours.
    if (server_->gc)
        XFreeGC(server_->display, server_->gc);
    server_->gc = nullptr;
    server_->display = nullptr;
    server_->desktop.display = nullptr;
}

void X11Picture::Touch(const RECT& r) { frame_->Touch(r); }

void X11Picture::TouchAll()
{
    frame_->TouchAll();
    all_ = true;
}

bool X11Picture::Pending(const Display& display) const { return all_ || frame_->Pending(display); }

namespace {

// The one colour of a rectangle of 32-bit pixels, if it has one.
std::optional<uint32_t> OneColour(const uint32_t* pixels, int stride, const ScreenRect& c)
{
    const uint32_t first = pixels[size_t(c.y) * size_t(stride) + size_t(c.x)];
    for (int y = c.y; y < c.y + c.height; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(stride) + c.x;
        for (int x = 0; x < c.width; ++x)
            if (row[x] != first)
                return std::nullopt;
    }
    return first;
}

} // namespace

void X11Picture::Present(const Display& display)
{
    Server& s = *server_;
    s.Settle();
    XEvent event;
    while (XCheckTypedEvent(s.display, s.completion, &event))
        ;
    uint32_t* pixels = reinterpret_cast<uint32_t*>(s.desktop.image->data);
    const int stride = s.desktop.image->bytes_per_line / 4;
    const std::vector<ScreenRect> changed = frame_->Update(display, reinterpret_cast<uint8_t*>(pixels), stride * 4);
    const ScreenRect& v = placement_.view;
    const int k = factor_;
    if (all_) {
        // What lies around the view is black.
        const ScreenRect around[] = {
            {0, 0, screen_.width, v.y},
            {0, v.y + v.height, screen_.width, screen_.height - v.y - v.height},
            {0, v.y, v.x, v.height},
            {v.x + v.width, v.y, screen_.width - v.x - v.width, v.height},
        };
        XSetForeground(s.display, s.gc, 0);
        for (const ScreenRect& r : around)
            if (r.width > 0 && r.height > 0)
                XFillRectangle(s.display, s.window, s.gc, r.x, r.y, unsigned(r.width), unsigned(r.height));
        all_ = false;
    }
    std::vector<ScreenRect> sent;
    for (const ScreenRect& c : changed) {
        // A rectangle of one colour (a black first frame, a place cleared)
        // is the server's to fill.
        if (const std::optional<uint32_t> colour = OneColour(pixels, stride, c)) {
            XSetForeground(s.display, s.gc, *colour);
            XFillRectangle(s.display, s.window, s.gc, v.x + k * c.x, v.y + k * c.y, unsigned(k * c.width),
                           unsigned(k * c.height));
        } else {
            sent.push_back(c);
        }
    }
    for (size_t i = 0; i < sent.size(); ++i) {
        const ScreenRect& c = sent[i];
        // The last says when the server has read the shared image, so that
        // the next frame need not ask.
        const bool last = i + 1 == sent.size();
        if (last)
            s.awaited = NextRequest(s.display);
        XShmPutImage(s.display, s.pixmap, s.gc, s.desktop.image, c.x, c.y, c.x, c.y, unsigned(c.width),
                     unsigned(c.height), last ? True : False);
        XRenderComposite(s.display, PictOpSrc, s.source, 0, s.target, k * c.x, k * c.y, 0, 0, v.x + k * c.x,
                         v.y + k * c.y, unsigned(k * c.width), unsigned(k * c.height));
    }
    XFlush(s.display);
}

} // namespace platform::host
