#include "platform/host/sdl/sdl.h"

#include "platform/host/frame.h"
#include "platform/host/sdl/keys.h"
#include "platform/host/sdl/wayland_keys.h"
#include "platform/host/sdl/x11.h"
#include "platform/host/sdl/x11_picture.h"
#include "platform/host/signals.h"
#include "platform/host/stream.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace platform::host {
namespace {

// The descriptor the display's events arrive on, so that the back end can
// sleep in one poll() on it and on the signal pipe; -1 when the driver
// keeps it. On X11 also Xlib's display.
int EventDescriptor(SDL_Window* window, void*& x11)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        x11 = info.info.x11.display;
        return ConnectionNumber(info.info.x11.display);
    }
#endif
    if (info.subsystem == SDL_SYSWM_WAYLAND) // the back end's keyboard needs SDL's Wayland driver too
        return wl_display_get_fd(info.info.wl.display);
    return -1;
}

// A scope name for the single-copy rule: the display, or the window drawn
// into, in letters safe for a file name.
std::string ScopeName(const std::string& kind, const std::string& name)
{
    std::string out = kind + "-";
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.') ? c : '_';
    return out;
}

// One spelling for every name of the same X screen: ":0", ":0.0" and
// "unix:0" all reach screen 0 of display 0 through the local socket.
std::string SameDisplay(const std::string& name)
{
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos)
        return name;
    std::string host = name.substr(0, colon), rest = name.substr(colon + 1);
    if (host == "unix")
        host.clear();
    if (rest.find('.') == std::string::npos)
        rest += ".0";
    return host + ":" + rest;
}

// Starts SDL's video on a real screen: X11 or Wayland, whichever the
// environment names (SDL's off-screen and console drivers are not a screen).
bool OpenVideo(const Options& options, std::string& error)
{
    if (!options.display.empty())
        setenv("DISPLAY", options.display.c_str(), 1);
    // The window surface is presented by the CPU straight to the display
    // server; SDL's OpenGL path without a GPU costs more and takes 100 MB.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // The saver reads keys, never text: on X11 the compose table of the
    // user's locale, which Xlib's input method would parse at start (15 ms
    // of the first frame's 55 at 3840 x 2160), is left out. (Wayland's
    // keyboard library would only complain of the empty file.)
    if (const char* x11 = std::getenv("DISPLAY");
        x11 && *x11 && (!chosen || !*chosen || std::string(chosen).rfind("x11", 0) == 0))
        setenv("XCOMPOSEFILE", "/dev/null", 1);
    if (!chosen || !*chosen) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const std::string drivers = std::string(x11 && *x11 ? "x11," : "") + (wayland && *wayland ? "wayland" : "");
        if (drivers.empty()) {
            error = "no display can be reached (neither DISPLAY nor WAYLAND_DISPLAY is set): run with --headless, "
                    "and --snapshot DIR or --record FILE.gif to see its pictures";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    errno = 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        // SDL names no cause when the process is out of file descriptors
        // (its libraries and the connection need several): the system does.
        if (errno == EMFILE || errno == ENFILE) {
            error = std::string("cannot open the display: ") + std::strerror(errno);
            return false;
        }
        error = std::string("no display can be reached (") + SDL_GetError() +
                "): run with --headless, and --snapshot DIR or --record FILE.gif to see its pictures";
        return false;
    }
    // SDL's off-screen and console drivers show nothing to anyone.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver != "x11" && driver != "wayland") {
        SDL_Quit();
        error = "SDL's " + driver + " video driver is not a display: run with --headless to draw off screen";
        return false;
    }
    // Only X11 takes a window's pixels from the CPU itself; Wayland's window
    // surface goes through SDL's renderer.
    if (driver != "x11")
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    else
        EndWithTheServer();
    return true;
}

class SdlBackend : public Backend {
public:
    explicit SdlBackend(const Options& options) : options_(options) {}
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    int64_t NowUs() override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
    bool Open(std::string& error) override;
    Placement Where() const override { return placement_; }
    std::string Scope() const override { return scope_; }
    std::optional<Spot> Pointer() override;
    bool TakesInput() const override { return !options_.Embedded(); }
    void ShowCursor(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }
    int64_t FrameUs() const override { return frameUs_; }
    void Pump(std::vector<Event>& events) override;
    void Sleep(int64_t untilUs) override;
    bool Gone() const override { return target_ && target_->Gone(); }
    std::string TakeFailure() override { return std::exchange(failure_, {}); }
    void Touch(const RECT& r) override;
    void Scrolled(const RECT& area, int dx, int dy) override;
    bool Pending(const Display& display) const override
    {
        return picture_ ? picture_->Pending(display) : frame_ && frame_->Pending(display);
    }
    void Present(const Display& display) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;

private:
    bool PlaceOnScreen(std::string& error);
    // Makes the window and its surface, at the first picture: a copy that
    // ends at once never shows one.
    bool Show();
    bool MakeFrame();
    void CoverOtherMonitors();
    void Take(const SDL_Event& event, std::vector<Event>& events);
    // Whether SDL's queue or Xlib's holds events, which no poll() sees.
    bool Holding() const;
    // On X11, whether nothing has come for SDL to read: neither queue holds
    // events and the connection has no input. (Wayland's library may hold
    // events read that no poll() sees: there SDL is always pumped.)
    bool Quiet() const;
    // A real pixel of the screen from one of a window of ours.
    Spot FromWindow(Uint32 windowId, int x, int y) const;

    Options options_;
    bool sdl_ = false;
    std::string scope_;
    Extent screen_;
    Placement placement_;
    int displayIndex_ = 0;
    SDL_Rect bounds_{};
    int64_t frameUs_ = 16667;
    SDL_Window* window_ = nullptr;
    std::vector<SDL_Window*> blackWindows_; // the other monitors
    SDL_Surface* canvas_ = nullptr;         // 32-bit pixels when the window's are not
    std::unique_ptr<Frame> frame_;          // SDL's window surface, where the X server cannot scale
    std::unique_ptr<X11Picture> picture_;   // or the X server's scaling
    std::unique_ptr<X11Target> target_;
    int eventFd_ = -1;
    void* x11_ = nullptr;    // Xlib's display, whose queue a poll() cannot see
    int64_t nextPumpUs_ = 0; // SDL's own upkeep is pumped at least this often
    bool watched_ = false;   // a sleep has polled the connection since the last pump
    bool heard_ = false;     // and found input there
    bool x11Keys_ = false;   // keys come from the X server's events (KeyOf)
    // On Wayland, from the compositor's.
    std::unique_ptr<WaylandKeys> waylandKeys_;
    std::string failure_;
};

SdlBackend::~SdlBackend()
{
    waylandKeys_.reset();
    frame_.reset();
    // A window gone takes what was made on it along; the rest is given back.
    // A display server that no longer answers after a signal keeps nothing
    // waiting: the watchdog of the signals ends the program without it.
    if (picture_ && Gone())
        picture_->Forget(true);
    picture_.reset();
    if (canvas_)
        SDL_FreeSurface(canvas_);
    for (SDL_Window* w : blackWindows_)
        SDL_DestroyWindow(w);
    if (window_)
        SDL_DestroyWindow(window_);
    if (target_)
        target_->Settle();
    if (sdl_)
        SDL_Quit();
    // Errors of the window's that come while it is taken down are no one's.
    target_.reset();
}

bool SdlBackend::Open(std::string& error)
{
    if (options_.Embedded())
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1"); // the daemon is in charge
    if (!OpenVideo(options_, error))
        return false;
    sdl_ = true;
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") {
        HearX11Events();
        x11Keys_ = true;
    }
    return PlaceOnScreen(error);
}

bool SdlBackend::PlaceOnScreen(std::string& error)
{
    if (options_.Embedded()) {
        std::optional<unsigned long> id = options_.windowId;
        if (!id && !(id = RootTarget(error)))
            return false;
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%lx", *id);
        target_ = std::make_unique<X11Target>(*id);
        if (!target_->Exists()) {
            error = std::string("there is no window ") + hex + " to draw into";
            return false;
        }
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(*id)));
        if (window_)
            target_->Watch(window_);
        // Gone between the look above and SDL's own: SDL then fails, or takes
        // the window's size from a request that failed.
        if (target_->Gone()) {
            error = std::string("there is no window ") + hex + " to draw into";
            return false;
        }
        if (!window_) {
            error = std::string("cannot draw into the window ") + hex + ": " + SDL_GetError();
            return false;
        }
        SDL_GetWindowSize(window_, &screen_.width, &screen_.height);
        displayIndex_ = std::max(SDL_GetWindowDisplayIndex(window_), 0);
        scope_ = ScopeName("window", hex);
    } else {
        const int monitors = SDL_GetNumVideoDisplays();
        if (options_.monitor >= monitors) {
            error = "there is no monitor " + std::to_string(options_.monitor) + ": this display has " +
                    std::to_string(monitors) + " (0 to " + std::to_string(monitors - 1) + ")";
            return false;
        }
        displayIndex_ = options_.monitor;
        SDL_GetDisplayBounds(displayIndex_, &bounds_);
        screen_ = Extent{bounds_.w, bounds_.h};
        if (options_.window) {
            const Extent desktop = options_.sizeGiven ? Extent{options_.width, options_.height}
                                                      : host::Place(screen_, nullptr, options_.scale).desktop;
            screen_ = desktop;
        }
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        scope_ = ScopeName("display", display && *display ? SameDisplay(display) : wayland ? wayland : "default");
    }
    const Extent chosen{options_.width, options_.height};
    placement_ = host::Place(screen_, options_.sizeGiven ? &chosen : nullptr, options_.scale);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(displayIndex_, &mode) == 0 && mode.refresh_rate > 0)
        frameUs_ = 1000000 / mode.refresh_rate;
    return true;
}

std::optional<Spot> SdlBackend::Pointer()
{
    // Wayland tells no client where the pointer is until it enters one of
    // its windows.
    if (std::string(SDL_GetCurrentVideoDriver()) != "x11")
        return std::nullopt;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    const int left = options_.window ? bounds_.x + (bounds_.w - screen_.width) / 2 : bounds_.x;
    const int top = options_.window ? bounds_.y + (bounds_.h - screen_.height) / 2 : bounds_.y;
    return Spot{x - left, y - top};
}

void SdlBackend::CoverOtherMonitors()
{
    // On X11 each cover is a window no window manager places (override-
    // redirect, SDL's tooltip kind), where the monitor is: sway, with
    // XWayland, would put a managed one on the focused output, beside the
    // saver's, and leave the other monitor showing its background.
    const bool x11 = std::string(SDL_GetCurrentVideoDriver()) == "x11";
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b;
        if (i == displayIndex_ || SDL_GetDisplayBounds(i, &b) != 0)
            continue;
        // A monitor that shows the same pixels as the saver's is covered.
        if (SDL_HasIntersection(&b, &bounds_))
            continue;
        SDL_Window* w = SDL_CreateWindow("Dovrelin", b.x, b.y, b.w, b.h,
                                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | (x11 ? SDL_WINDOW_TOOLTIP : 0));
        if (!w)
            continue;
        if (!x11)
            SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowWindow(w);
        if (SDL_Surface* s = SDL_GetWindowSurface(w)) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            SDL_UpdateWindowSurface(w);
        }
        blackWindows_.push_back(w);
    }
}

bool SdlBackend::Show()
{
    if (frame_ || picture_)
        return true;
    if (!window_) {
        const Uint32 flags = options_.window ? 0 : SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
        const int x = options_.window ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(unsigned(displayIndex_))) : bounds_.x;
        const int y = options_.window ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(unsigned(displayIndex_))) : bounds_.y;
        window_ = SDL_CreateWindow("Dovrelin", x, y, screen_.width, screen_.height, flags);
        if (!window_) {
            failure_ = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        if (!x11Keys_)
            waylandKeys_ = WaylandKeys::Listen(window_);
        if (!options_.window) {
            // X11: the window manager's full screen, asked for before the
            // window is shown; elsewhere SDL's.
            if (!MarkFullScreen(window_))
                SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            SDL_ShowWindow(window_);
            CoverOtherMonitors();
        }
    }
    if (!MakeFrame())
        return false;
    if (eventFd_ < 0)
        eventFd_ = EventDescriptor(window_, x11_);
    return true;
}

bool SdlBackend::MakeFrame()
{
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width != screen_.width || height != screen_.height) {
        // The window is not the size asked for (a window manager, a resize):
        // the same desktop, placed anew.
        screen_ = Extent{width, height};
        const Extent desktop = placement_.desktop;
        placement_ = host::Place(screen_, &desktop, options_.scale);
    }
    frame_.reset();
    if (canvas_) {
        SDL_FreeSurface(canvas_);
        canvas_ = nullptr;
    }
    // Where the X server can scale the desktop, the program holds only the
    // desktop's pixels; a window surface holds the screen's.
    picture_.reset();
    if ((picture_ = X11Picture::Make(window_, screen_, placement_)))
        return true;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        failure_ = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    if (surface->w != screen_.width || surface->h != screen_.height) {
        screen_ = Extent{surface->w, surface->h};
        const Extent desktop = placement_.desktop;
        placement_ = host::Place(screen_, &desktop, options_.scale);
    }
    PixelLayout layout;
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel == 4) {
        layout = PixelLayout{f->Rshift, f->Gshift, f->Bshift, f->Amask};
    } else {
        canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
        if (!canvas_) {
            failure_ = std::string("cannot draw into the window: ") + SDL_GetError();
            return false;
        }
    }
    frame_ = std::make_unique<Frame>(screen_, placement_, layout);
    return true;
}

Spot SdlBackend::FromWindow(Uint32 windowId, int x, int y) const
{
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w || w == window_ || !window_)
        return Spot{x, y};
    int wx = 0, wy = 0, sx = 0, sy = 0;
    SDL_GetWindowPosition(w, &wx, &wy);
    SDL_GetWindowPosition(window_, &sx, &sy);
    return Spot{x + wx - sx, y + wy - sy};
}

void SdlBackend::Take(const SDL_Event& event, std::vector<Event>& events)
{
    switch (event.type) {
    case SDL_QUIT: events.push_back(Event{}); return;
    case SDL_SYSWMEVENT:
        if (target_)
            target_->See(event);
        if (picture_)
            picture_->See(event);
        if (const std::optional<X11Key> key = KeyOf(event)) {
            Event e{Event::Kind::Key};
            e.key = uint16_t(VirtualKey(key->key));
            e.down = key->down;
            e.alt = key->alt;
            events.push_back(e);
        }
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            events.push_back(Event{});
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
                   SDL_GetWindowFromID(event.window.windowID) == window_ && (frame_ || picture_)) {
            if (!MakeFrame())
                events.push_back(Event{});
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED && picture_) {
            picture_->TouchAll();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED && frame_) {
            frame_->TouchAll();
        }
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (x11Keys_ || waylandKeys_)
            return; // taken from the display server's own event
        Event e{Event::Kind::Key};
        e.key = VirtualKey(event.key.keysym.sym);
        e.down = event.type == SDL_KEYDOWN;
        e.alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        events.push_back(e);
        return;
    }
    case SDL_MOUSEMOTION: {
        Event e{Event::Kind::MouseMove};
        const Spot at = FromWindow(event.motion.windowID, event.motion.x, event.motion.y);
        e.x = at.x;
        e.y = at.y;
        events.push_back(e);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const Uint8 b = event.button.button;
        Event e{Event::Kind::MouseButton};
        const Spot at = FromWindow(event.button.windowID, event.button.x, event.button.y);
        e.x = at.x;
        e.y = at.y;
        e.down = event.type == SDL_MOUSEBUTTONDOWN;
        if (b != SDL_BUTTON_LEFT && b != SDL_BUTTON_RIGHT && b != SDL_BUTTON_MIDDLE) {
            e.kind = Event::Kind::MouseMove; // another button: only where the pointer is counts
        } else {
            e.button = b == SDL_BUTTON_LEFT    ? Event::Button::Left
                       : b == SDL_BUTTON_RIGHT ? Event::Button::Right
                                               : Event::Button::Middle;
        }
        events.push_back(e);
        return;
    }
    default: return;
    }
}

bool SdlBackend::Holding() const
{
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (x11_ && XQLength(static_cast<::Display*>(x11_)) > 0)
        return true;
#endif
    return false;
}

bool SdlBackend::Quiet() const
{
    if (eventFd_ < 0 || Holding())
        return false;
    // Input that came while the program slept is what that sleep's poll()
    // saw: no poll() of its own a frame. When it is behind its pace and has
    // not slept since the last pump, the connection is asked here.
    if (watched_)
        return !heard_;
    pollfd fd{eventFd_, POLLIN, 0};
    return poll(&fd, 1, 0) == 0;
}

void SdlBackend::Pump(std::vector<Event>& events)
{
    if (!Show())
        return;
    // Each pump reads the connection several times over; with nothing come
    // it runs only for SDL's own upkeep, once a second.
    const int64_t now = NowUs();
    if (x11_ && Quiet() && now < nextPumpUs_)
        return;
    nextPumpUs_ = now + 1000000;
    watched_ = false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Take(event, events);
    if (waylandKeys_)
        waylandKeys_->Take(events);
}

void SdlBackend::Sleep(int64_t untilUs)
{
    const int64_t timeoutUs = untilUs < 0 ? -1 : std::max<int64_t>(0, untilUs - NowUs());
    if (eventFd_ < 0) {
        SDL_PumpEvents();
        if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            SDL_WaitEventTimeout(nullptr, timeoutUs < 0 ? -1 : int((timeoutUs + 999) / 1000));
        return;
    }
    // What SDL or Xlib already holds would not wake a poll(). (What the
    // back end sends, it flushes as it sends it: a flush here would read the
    // connection twice a wake-up for nothing.) Elsewhere the pump also
    // sends what is buffered.
    if (!x11_) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || (waylandKeys_ && waylandKeys_->Waiting()))
            return;
    } else if (Holding()) {
        return;
    }
    const int wake = CaughtSignals::WakeFd();
    pollfd fds[2] = {{eventFd_, POLLIN, 0}, {wake, POLLIN, 0}};
    timespec limit{timeoutUs / 1000000, long(timeoutUs % 1000000) * 1000};
    const int ready = ppoll(fds, wake >= 0 ? 2 : 1, timeoutUs < 0 ? nullptr : &limit, nullptr);
    // Input left unread since an earlier sleep is still there to be seen.
    watched_ = ready >= 0;
    heard_ = ready > 0 && fds[0].revents != 0;
}

void SdlBackend::Touch(const RECT& r)
{
    if (!Show())
        return;
    if (picture_)
        picture_->Touch(r);
    else
        frame_->Touch(r);
}

void SdlBackend::Scrolled(const RECT& area, int dx, int dy)
{
    if (!Show())
        return;
    if (picture_)
        picture_->Scroll(area, dx, dy);
    else
        frame_->Scroll(area, dx, dy);
}

void SdlBackend::Present(const Display& display)
{
    if (picture_) {
        picture_->Present(display);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface)
        return;
    SDL_Surface* target = canvas_ ? canvas_ : surface;
    if (SDL_MUSTLOCK(target))
        SDL_LockSurface(target);
    const std::vector<ScreenRect> changed =
        frame_->Update(display, static_cast<uint8_t*>(target->pixels), target->pitch);
    if (SDL_MUSTLOCK(target))
        SDL_UnlockSurface(target);
    std::vector<SDL_Rect> rects;
    for (const ScreenRect& v : changed) {
        SDL_Rect r{v.x, v.y, v.width, v.height};
        rects.push_back(r);
        if (canvas_)
            SDL_BlitSurface(canvas_, &r, surface, &rects.back());
    }
    if (!rects.empty())
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
}

// Shows a box in a child process of its own and waits for it to be
// answered, or for a signal, which takes the box away. False when no box
// could be shown.
bool ShowBoxUntilSignal(Uint32 kind, const std::string& text, const std::string& caption, SDL_Window* owner)
{
    int done[2];
    if (pipe2(done, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(done[0]);
        close(done[1]);
        return false;
    }
    if (child == 0) {
        // A group of its own, which the box's own helper joins, and the
        // default end on SIGTERM: the whole box goes at one kill.
        setpgid(0, 0);
        signal(SIGTERM, SIG_DFL);
        close(done[0]);
        _exit(SDL_ShowSimpleMessageBox(kind, caption.c_str(), text.c_str(), owner) == 0 ? 0 : 1);
    }
    setpgid(child, child); // as the child does, whichever comes first
    close(done[1]);
    // The pipe's end closes when the child ends, however it ends.
    const int wake = CaughtSignals::WakeFd();
    pollfd fds[2] = {{done[0], POLLIN, 0}, {wake, POLLIN, 0}};
    while (ppoll(fds, wake >= 0 ? 2 : 1, nullptr, nullptr) < 0 && errno == EINTR && !CaughtSignals::Pending())
        ;
    if (!(fds[0].revents & (POLLIN | POLLHUP)))
        kill(-child, SIGTERM);
    close(done[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        ;
    return CaughtSignals::Pending() || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

int SdlBackend::MessageBox(const std::string& text, const std::string& caption, unsigned style)
{
    // Under XScreenSaver no one may answer a box: it goes to the log.
    if (sdl_ && !options_.Embedded()) {
        const Uint32 kind = (style & MB_ICONHAND) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        if (ShowBoxUntilSignal(kind, text, caption, window_))
            return IDOK;
    }
    if (std::string failure = WriteBoxLine(caption, text, style == MB_OK); !failure.empty())
        failure_ = std::move(failure);
    return IDOK;
}

} // namespace

bool SdlDisplayReachable(const Options& options)
{
    std::string error;
    if (!OpenVideo(options, error))
        return false;
    SDL_Quit();
    return true;
}

std::unique_ptr<Backend> MakeSdlBackend(const Options& options) { return std::make_unique<SdlBackend>(options); }

} // namespace platform::host
