#include "platform/host/sdl/x11_picture.h"

#include "platform/host/frame.h"
#include "platform/host/trace.h"
#include "platform/host/zeroed.h"
#include "platform/rect.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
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

// Rectangles that meet become the one that bounds them, so that the server
// scales each pixel once.
std::vector<RECT> Merged(std::vector<RECT> rects)
{
    std::vector<RECT> out;
    while (!rects.empty()) {
        RECT r = rects.back();
        rects.pop_back();
        for (auto it = out.begin(); it != out.end();) {
            if (Meet(*it, r)) {
                r = Bound(r, *it);
                it = out.erase(it);
            } else {
                ++it;
            }
        }
        out.push_back(r);
    }
    return out;
}

// The pixels of `rects` as rectangles that do not overlap, as a clip is
// given: the spans of each slab of rows, slabs of the same spans made one.
std::vector<RECT> Disjoint(std::vector<RECT> rects)
{
    // A scroll's steps change much the same columns a row apart: those
    // that meet are one first.
    std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) {
        return std::tie(a.left, a.right, a.top) < std::tie(b.left, b.right, b.top);
    });
    size_t kept = 0;
    for (const RECT& r : rects)
        if (kept && rects[kept - 1].left == r.left && rects[kept - 1].right == r.right &&
            rects[kept - 1].bottom >= r.top)
            rects[kept - 1].bottom = std::max(rects[kept - 1].bottom, r.bottom);
        else
            rects[kept++] = r;
    rects.resize(kept);
    std::vector<LONG> edges;
    for (const RECT& r : rects) {
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<RECT> out;
    size_t slab = 0; // where the slab above begins in `out`
    std::vector<RECT> spans, row;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const LONG top = edges[i], bottom = edges[i + 1];
        spans.clear();
        row.clear();
        for (const RECT& r : rects)
            if (r.top <= top && r.bottom >= bottom && r.left < r.right)
                spans.push_back(RECT{r.left, top, r.right, bottom});
        std::sort(spans.begin(), spans.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
        for (const RECT& r : spans)
            if (!row.empty() && r.left <= row.back().right)
                row.back().right = std::max(row.back().right, r.right);
            else
                row.push_back(r);
        const bool same =
            !row.empty() && out.size() - slab == row.size() && out.back().bottom == top &&
            std::equal(row.begin(), row.end(), out.begin() + long(slab),
                       [](const RECT& a, const RECT& b) { return a.left == b.left && a.right == b.right; });
        if (same) {
            for (size_t j = slab; j < out.size(); ++j)
                out[j].bottom = bottom;
        } else if (!row.empty()) {
            slab = out.size();
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    return out;
}

// The rectangle of a window in the root's coordinates.
bool RootRect(::Display* d, Window w, Window root, const XWindowAttributes& a, RECT& out)
{
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child))
        return false;
    out = RectAt(x, y, a.width, a.height);
    return true;
}

bool Uncovered(::Display* d, Window w)
{
    XWindowAttributes a;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable ||
        !XQueryTree(d, w, &root, &parent, &children, &n))
        return false;
    bool clear = true;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes c;
        if (XGetWindowAttributes(d, children[i], &c) && c.map_state == IsViewable)
            clear = false; // a child of its own hides part of it
    }
    if (children)
        XFree(children);
    RECT mine;
    if (!RootRect(d, w, root, a, mine))
        return false;
    for (Window at = w; clear && at != root; at = parent) {
        Window top = 0;
        children = nullptr;
        if (!XQueryTree(d, at, &top, &parent, &children, &n))
            return false;
        if (children)
            XFree(children);
        XWindowAttributes p;
        RECT inside;
        children = nullptr;
        if (!XGetWindowAttributes(d, parent, &p) || !RootRect(d, parent, root, p, inside) ||
            !XQueryTree(d, parent, &top, &top, &children, &n))
            return false;
        clear = Contains(inside, mine);
        // The windows after it among its siblings lie above it.
        bool above = false;
        for (unsigned i = 0; clear && i < n; ++i) {
            XWindowAttributes s;
            if (children[i] == at)
                above = true;
            else if (above && XGetWindowAttributes(d, children[i], &s) && s.map_state == IsViewable &&
                     s.c_class == InputOutput &&
                     !IsEmpty(Intersect(mine, RectAt(inside.left + s.x, inside.top + s.y, s.width + 2 * s.border_width,
                                                     s.height + 2 * s.border_width))))
                clear = false;
        }
        if (children)
            XFree(children);
    }
    return clear;
}

// Whether all of the window shows on the screen: inside each of its
// ancestors and the screen, nothing over it at any level, no child of its
// own. Only then may it be copied from: the server keeps nothing of what is
// hidden. A window looked at here may go meanwhile; its error is no one's.
bool WholeOnScreen(::Display* d, Window w)
{
    XSync(d, False);
    g_refused = false;
    const XErrorHandler previous = XSetErrorHandler(Refused);
    const bool whole = Uncovered(d, w);
    XSync(d, False);
    XSetErrorHandler(previous);
    return whole && !g_refused;
}

} // namespace

// A frame of at most this many pixels goes through the socket: the server
// has taken it once the request is sent, so nothing need wait for it, and
// most frames (a glide's few hundred pixels) cost less that way.
constexpr long long kSocketPixels = 65536;

// A fill of at least this many desktop pixels costs less than sending them
// later would.
constexpr long long kRequestPixels = 4096;

// Beyond this many rectangles where the pixmap lags, it catches up.
constexpr size_t kMostBehind = 32;

struct X11Picture::Server {
    ::Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    GC copier = nullptr;          // the window onto itself, clipped to what a scroll changes
    GC echo = nullptr;            // a copy that the server answers
    bool unobscured = true;       // as the server last said
    bool whole = false;           // and all of the window shows on the screen
    unsigned long awaited = 0;    // the last request that reads the shared image
    unsigned long echoed = 0;     // the last echo (below)
    Zeroed<uint32_t> pixels;      // the desktop's pixels, one real pixel each
    XImage* image = nullptr;      // they, as the socket sends them
    std::vector<uint32_t> scaled; // a small rectangle at the window's scale
    Shared desktop;               // and where larger frames go from
    Pixmap pixmap = 0;            // the same, on the server
    Picture source = 0;           // the pixmap, scaled
    Picture target = 0;           // the window

    ~Server()
    {
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        if (display && target)
            XRenderFreePicture(display, target);
        if (display && source)
            XRenderFreePicture(display, source);
        if (display && pixmap)
            XFreePixmap(display, pixmap);
        if (display && gc)
            XFreeGC(display, gc);
        if (display && copier)
            XFreeGC(display, copier);
        if (display && echo)
            XFreeGC(display, echo);
        if (display)
            XFlush(display);
    }

    // Sends desktop pixels `c` onto the window at (x, y), each as k x k.
    void PutScaled(const ScreenRect& c, int k, int x, int y)
    {
        const int w = k * c.width, h = k * c.height;
        scaled.resize(size_t(w) * size_t(h));
        for (int row = 0; row < c.height; ++row) {
            const uint32_t* in = pixels.data() + size_t(c.y + row) * size_t(image->width) + c.x;
            uint32_t* out = scaled.data() + size_t(row) * size_t(k) * size_t(w);
            if (k == 1) {
                std::memcpy(out, in, size_t(w) * 4);
                continue;
            }
            for (int i = 0; i < c.width; ++i)
                for (int j = 0; j < k; ++j)
                    out[i * k + j] = in[i];
            for (int j = 1; j < k; ++j)
                std::memcpy(out + size_t(j) * size_t(w), out, size_t(w) * 4);
        }
        // The desktop's image, but for its size and pixels: made anew for
        // nothing every frame otherwise.
        XImage part = *image;
        part.width = w;
        part.height = h;
        part.bytes_per_line = w * 4;
        part.data = reinterpret_cast<char*>(scaled.data());
        XPutImage(display, window, gc, &part, 0, 0, x, y, unsigned(w), unsigned(h));
    }

    // Shared memory may be written again: the server has done the last
    // request that reads it. Only a large frame that follows another before
    // the server has read it waits here.
    void Settle()
    {
        if (long(LastKnownRequestProcessed(display) - awaited) < 0)
            XSync(display, False);
    }

    // After a reply, Xlib asks the connection again at each flush whether
    // more replies to that request come, until it hears of a later
    // request: two reads of the socket a flush instead of one, for as long
    // as the server says nothing (a saver's usual state). Whenever it heard
    // anything since the last echo, a copy of one pixel of the pixmap onto
    // itself follows, which the server answers with NoExpose: once heard,
    // nothing is asked for again.
    void Echo(RequestTrace* trace)
    {
        if (long(LastKnownRequestProcessed(display) - echoed) <= 0)
            return;
        echoed = NextRequest(display);
        XCopyArea(display, pixmap, pixmap, echo, 0, 0, 1, 1, 0, 0);
        if (trace)
            trace->Sent('c', {0, 0, 1, 1, 0, 0});
    }

    // Desktop pixels `c` of one colour, filled on the pixmap and on the
    // window (view `v` at scale k).
    void Fill(const ScreenRect& c, uint32_t colour, const ScreenRect& v, int k, RequestTrace* trace)
    {
        XSetForeground(display, gc, colour);
        XFillRectangle(display, pixmap, gc, c.x, c.y, unsigned(c.width), unsigned(c.height));
        XFillRectangle(display, window, gc, v.x + k * c.x, v.y + k * c.y, unsigned(k * c.width),
                       unsigned(k * c.height));
        if (trace) {
            trace->Sent('f', {c.x, c.y, c.width, c.height});
            trace->Sent('F', {v.x + k * c.x, v.y + k * c.y, k * c.width, k * c.height});
        }
    }

    // Desktop pixels `c` onto the pixmap: through the socket when small,
    // else from shared memory.
    void PutOnPixmap(const ScreenRect& c, bool small, RequestTrace* trace)
    {
        if (small) {
            XPutImage(display, pixmap, gc, image, c.x, c.y, c.x, c.y, unsigned(c.width), unsigned(c.height));
            if (trace)
                trace->Sent('p', {c.x, c.y, c.width, c.height});
            return;
        }
        const int stride = image->width;
        char* shared = desktop.image->data;
        const int pitch = desktop.image->bytes_per_line;
        for (int y = c.y; y < c.y + c.height; ++y)
            std::memcpy(shared + size_t(y) * size_t(pitch) + size_t(c.x) * 4,
                        pixels.data() + size_t(y) * size_t(stride) + c.x, size_t(c.width) * 4);
        awaited = NextRequest(display);
        XShmPutImage(display, pixmap, gc, desktop.image, c.x, c.y, c.x, c.y, unsigned(c.width), unsigned(c.height),
                     False);
        if (trace)
            trace->Sent('s', {c.x, c.y, c.width, c.height});
    }

    // The pixmap is brought up to date where small frames went onto the
    // window alone. Only those rectangles are sent, not their bounds: the
    // program's own pixels are not moved by scrolls (the server's copy is),
    // and hold the picture only where they were converted since.
    void Catch(RequestTrace* trace)
    {
        long long area = 0;
        for (const RECT& r : behind)
            area += Area(r);
        if (area > kSocketPixels)
            Settle();
        for (const RECT& r : std::exchange(behind, {}))
            PutOnPixmap(ScreenRect{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)},
                        area <= kSocketPixels, trace);
    }

    // The pixmap lags the desktop's pixels inside `r`.
    void Behind(const RECT& r, RequestTrace* trace)
    {
        if (std::any_of(behind.begin(), behind.end(), [&](const RECT& b) { return Contains(b, r); }))
            return;
        std::erase_if(behind, [&](const RECT& b) { return Contains(r, b); });
        behind.push_back(r);
        if (behind.size() > kMostBehind)
            Catch(trace);
    }

    // The window's pixels that a scroll changed, copied from where the
    // window shows them already (view `v` at scale k); what the move brings
    // in from outside its area goes to `shown`, to be scaled from the pixmap.
    void CopyOnWindow(const OneMove& net, const std::vector<RECT>& changed, const ScreenRect& v, int k,
                      std::vector<RECT>& shown, RequestTrace* trace)
    {
        const RECT kept = RectAt(net.kept.x, net.kept.y, net.kept.width, net.kept.height);
        std::vector<RECT> inside;
        for (const RECT& r : changed) {
            const std::vector<RECT> rest = Outside(r, kept);
            shown.insert(shown.end(), rest.begin(), rest.end());
            if (const RECT c = Intersect(r, kept); !IsEmpty(c))
                inside.push_back(c);
        }
        std::vector<XRectangle> clip;
        RECT bound{};
        for (const RECT& c : Disjoint(std::move(inside))) {
            bound = clip.empty() ? c : Bound(bound, c);
            clip.push_back(XRectangle{short(v.x + k * c.left), short(v.y + k * c.top),
                                      (unsigned short)(k * (c.right - c.left)),
                                      (unsigned short)(k * (c.bottom - c.top))});
            if (trace)
                trace->Sent('k', {clip.back().x, clip.back().y, clip.back().width, clip.back().height});
        }
        if (clip.empty())
            return;
        // One copy, clipped to the changed pixels: the server orders its rows.
        XSetClipRectangles(display, copier, 0, 0, clip.data(), int(clip.size()), Unsorted);
        const int x = v.x + k * bound.left, y = v.y + k * bound.top;
        const int w = k * (bound.right - bound.left), h = k * (bound.bottom - bound.top);
        XCopyArea(display, window, window, copier, x - k * net.dx, y - k * net.dy, unsigned(w), unsigned(h), x, y);
        if (trace)
            trace->Sent('C', {x - k * net.dx, y - k * net.dy, w, h, x, y});
    }

    std::vector<RECT> behind; // where the pixmap lags the desktop's pixels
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
    s->pixels = Zeroed<uint32_t>(size_t(d.width) * size_t(d.height));
    s->image =
        XCreateImage(s->display, a.visual, unsigned(a.depth), ZPixmap, 0, reinterpret_cast<char*>(s->pixels.data()),
                     unsigned(d.width), unsigned(d.height), 32, d.width * 4);
    if (!s->image || s->image->bits_per_pixel != 32)
        return nullptr;
    // A copy on the server says nothing back: no event comes every frame.
    XGCValues values{};
    values.graphics_exposures = False;
    s->gc = XCreateGC(s->display, s->window, GCGraphicsExposures, &values);
    s->copier = XCreateGC(s->display, s->window, GCGraphicsExposures, &values);
    values.graphics_exposures = True;
    s->echo = XCreateGC(s->display, s->window, GCGraphicsExposures, &values);
    // What the window shows is copied within it only while all of it is
    // seen: the server says when that changes, and is asked once now.
    XSelectInput(s->display, s->window, a.your_event_mask | VisibilityChangeMask);
    s->whole = WholeOnScreen(s->display, s->window);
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

    const Visual* visual = a.visual;
    PixelLayout layout{Shift(visual->red_mask), Shift(visual->green_mask), Shift(visual->blue_mask),
                       a.depth == 32 ? ~uint32_t(visual->red_mask | visual->green_mask | visual->blue_mask) : 0};
    auto picture = std::unique_ptr<X11Picture>(new X11Picture(std::move(s), screen, placement));
    picture->frame_ = std::make_unique<Frame>(d, Placement{d, ScreenRect{0, 0, d.width, d.height}}, layout, k);
    if ((picture->trace_ = RequestTrace::FromEnvironment()))
        picture->trace_->Sent('g', {k, d.width, d.height, v.x, v.y, screen.width, screen.height});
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
    for (GC* gc : {&server_->gc, &server_->copier, &server_->echo}) {
        if (*gc)
            XFreeGC(server_->display, *gc);
        *gc = nullptr;
    }
    server_->display = nullptr;
    server_->desktop.display = nullptr;
}

void X11Picture::Touch(const RECT& r) { frame_->Touch(r); }

void X11Picture::See(const SDL_Event& event)
{
    Server& s = *server_;
    if (!s.display || event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == VisibilityNotify && x.xvisibility.window == s.window)
        s.unobscured = x.xvisibility.state == VisibilityUnobscured;
    else if (x.type != ConfigureNotify || x.xconfigure.window != s.window)
        return;
    const bool was = s.whole;
    s.whole = s.unobscured && WholeOnScreen(s.display, s.window);
    // Copies sent before the news came may have read what was hidden.
    if (was && !s.whole)
        TouchAll();
}

void X11Picture::Scroll(const RECT& area, int dx, int dy)
{
    // The pixmap catches up while the program's pixels still hold what the
    // window shows: the frame that shows the scroll converts its own writes
    // into them before the pixmap's copy moves what lay there.
    server_->Catch(trace_.get());
    frame_->Scroll(area, dx, dy);
}

void X11Picture::TouchAll()
{
    frame_->TouchAll();
    all_ = true;
}

bool X11Picture::Pending(const Display& display) const { return all_ || frame_->Pending(display); }

void X11Picture::PresentSmall(const std::vector<ScreenRect>& filled, const std::vector<uint32_t>& colours,
                              const std::vector<ScreenRect>& sent)
{
    Server& s = *server_;
    const ScreenRect& v = placement_.view;
    const int k = factor_;
    RequestTrace* trace = trace_.get();
    for (size_t i = 0; i < filled.size(); ++i) {
        const ScreenRect& c = filled[i];
        XSetForeground(s.display, s.gc, colours[i]);
        XFillRectangle(s.display, s.window, s.gc, v.x + k * c.x, v.y + k * c.y, unsigned(k * c.width),
                       unsigned(k * c.height));
        if (trace)
            trace->Sent('F', {v.x + k * c.x, v.y + k * c.y, k * c.width, k * c.height});
        // A large fill (a first black frame) is cheaper filled on the pixmap
        // too than sent there later.
        if ((long long)c.width * c.height >= kRequestPixels) {
            XFillRectangle(s.display, s.pixmap, s.gc, c.x, c.y, unsigned(c.width), unsigned(c.height));
            if (trace)
                trace->Sent('f', {c.x, c.y, c.width, c.height});
        } else {
            s.Behind(RectAt(c.x, c.y, c.width, c.height), trace);
        }
    }
    for (const ScreenRect& c : sent) {
        s.PutScaled(c, k, v.x + k * c.x, v.y + k * c.y);
        if (trace)
            trace->Sent('P', {c.x, c.y, c.width, c.height});
        s.Behind(RectAt(c.x, c.y, c.width, c.height), trace);
    }
}

void X11Picture::PresentLarge(const std::vector<Moved>& moves, const std::vector<ScreenRect>& filled,
                              const std::vector<uint32_t>& colours, const std::vector<ScreenRect>& sent, long long area)
{
    Server& s = *server_;
    const ScreenRect& v = placement_.view;
    const int k = factor_;
    RequestTrace* trace = trace_.get();
    // The desktop's rectangles to be scaled onto the window once the
    // pixmap holds them.
    std::vector<RECT> shown;
    // While all of the window is seen, what a scroll changes is copied from
    // where the window shows it already, at the frame's whole move: a copy
    // costs the server less than its scaling.
    const std::optional<OneMove> net = s.whole ? AsOneMove(moves) : std::nullopt;
    std::vector<RECT> copied;
    for (const Moved& m : moves) {
        const ScreenRect& t = m.to;
        XCopyArea(s.display, s.pixmap, s.pixmap, s.gc, t.x - m.dx, t.y - m.dy, unsigned(t.width), unsigned(t.height),
                  t.x, t.y);
        if (trace)
            trace->Sent('c', {t.x - m.dx, t.y - m.dy, t.width, t.height, t.x, t.y});
        for (const ScreenRect& c : m.changed)
            (net ? copied : shown).push_back(RectAt(c.x, c.y, c.width, c.height));
    }
    if (net)
        s.CopyOnWindow(*net, copied, v, k, shown, trace);
    // A rectangle of one colour (a black first frame, a place cleared) is
    // the server's to fill.
    for (size_t i = 0; i < filled.size(); ++i)
        s.Fill(filled[i], colours[i], v, k, trace);
    if (area > kSocketPixels)
        s.Settle();
    const bool scaledHere = k <= 2 && area * k * k <= kSocketPixels;
    for (const ScreenRect& c : sent) {
        s.PutOnPixmap(c, area <= kSocketPixels, trace);
        if (scaledHere) {
            s.PutScaled(c, k, v.x + k * c.x, v.y + k * c.y);
            if (trace)
                trace->Sent('P', {c.x, c.y, c.width, c.height});
        } else {
            shown.push_back(RectAt(c.x, c.y, c.width, c.height));
        }
    }
    for (const RECT& r : Merged(std::move(shown))) {
        XRenderComposite(s.display, PictOpSrc, s.source, 0, s.target, k * r.left, k * r.top, 0, 0, v.x + k * r.left,
                         v.y + k * r.top, unsigned(k * (r.right - r.left)), unsigned(k * (r.bottom - r.top)));
        if (trace)
            trace->Sent('r', {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)});
    }
}

void X11Picture::Present(const Display& display)
{
    Server& s = *server_;
    uint32_t* pixels = s.pixels.data();
    const int stride = placement_.desktop.width;
    std::vector<Moved> moves;
    std::vector<Filled> ground;
    const std::vector<ScreenRect> changed =
        frame_->Update(display, reinterpret_cast<uint8_t*>(pixels), stride * 4, &moves, &ground);
    const ScreenRect& v = placement_.view;
    const int k = factor_;
    RequestTrace* trace = trace_.get();
    if (all_) {
        // What lies around the view is black.
        XSetForeground(s.display, s.gc, 0);
        for (const ScreenRect& r : Around(screen_, v)) {
            XFillRectangle(s.display, s.window, s.gc, r.x, r.y, unsigned(r.width), unsigned(r.height));
            if (trace)
                trace->Sent('F', {r.x, r.y, r.width, r.height});
        }
        all_ = false;
    }
    // A first frame's ground is the server's to fill, on the window and on
    // the pixmap alike: what the pixmap lagged is under it now, and the
    // program's pixels hold only what is converted from here on.
    for (const Filled& f : ground)
        s.Fill(f.area, f.colour, v, k, trace);
    if (!ground.empty())
        s.behind.clear();
    // Each changed rectangle is of one colour, for the server to fill, or
    // sent.
    std::vector<ScreenRect> filled, sent;
    std::vector<uint32_t> colours;
    long long area = 0;
    for (const ScreenRect& c : changed) {
        if (const std::optional<uint32_t> colour = OneColour(pixels, stride, c)) {
            filled.push_back(c);
            colours.push_back(*colour);
        } else {
            sent.push_back(c);
            area += (long long)c.width * c.height;
        }
    }
    // A small frame at x1 or x2 goes onto the window alone, already scaled,
    // which costs the server less than its scaling does (at x3 and more the
    // larger request costs as much as it saves); the pixmap catches up
    // before it is next copied or scaled from.
    if (moves.empty() && k <= 2 && area * k * k <= kSocketPixels) {
        PresentSmall(filled, colours, sent);
    } else {
        s.Catch(trace);
        PresentLarge(moves, filled, colours, sent, area);
    }
    // Frames from shared memory, which wait for the server when one follows
    // another, hear from it anyway: an echo would only wake the pump.
    if (area <= kSocketPixels)
        s.Echo(trace);
    XFlush(s.display);
    if (trace)
        trace->Sent('e', {});
}

} // namespace platform::host
