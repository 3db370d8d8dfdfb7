/*
 * Runs the program on a real screen through SDL, in a window of its own or one it is given. Start
 * brings up the video, the placement, the emulated display and the cursor, then WinMain runs and
 * calls back: each write to the display lands in Written, each wait for a message in Wait. Both
 * loop over Pump, which takes events, and Present, which copies changed pixels to the window, and
 * sleep in between. They share the pace of the drawing, the time of the last frame and the hurry
 * and closing flags. A failure met on the way is kept in error_, closes the program's windows and
 * comes out of Finish as exit code 2.
 */
#include "platform/host/live.h"

#include "platform/display.h"
#include "platform/host/frame.h"
#include "platform/host/keys.h"
#include "platform/host/signals.h"
#include "platform/host/utf8.h"
#include "platform/host/x11.h"
#include "platform/input.h"
#include "platform/instance.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <poll.h>

namespace platform::host {
namespace {

// The descriptor the display's events arrive on, so that the host can sleep
// in one poll() on it and on the signal pipe; -1 when the driver keeps it.
int EventDescriptor(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL checks the version in the struct before it fills in the rest, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) {
        // SDL loads the Wayland client library itself; ask it, not the linker.
        using GetFd = int (*)(struct wl_display*);
        // The lookup gives null when the library is not loaded; the result is then -1, and
        // WaitForEvents sleeps through SDL instead.
        if (auto fd = reinterpret_cast<GetFd>(dlsym(RTLD_DEFAULT, "wl_display_get_fd")))
            return fd(info.info.wl.display);
    }
#endif
    return -1;
}

// A scope name for the single-copy rule: the display, or the window drawn
// into, in letters safe for a file name.
std::string Scope(const std::string& kind, const std::string& name)
{
    // Display ":0.0" becomes "display-_0.0". The cast is needed because isalnum is undefined for a
    // negative char.
    std::string out = kind + "-";
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.') ? c : '_';
    return out;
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
    // SDL would otherwise turn SIGINT and SIGTERM into quit events of its own; here CaughtSignals
    // takes them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // A driver named in the environment is left to SDL. Otherwise only drivers with a display
    // variable set are listed, X11 first: with both set the list is "x11,wayland".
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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display can be reached (") + SDL_GetError() +
                "): run with --headless, and --snapshot DIR or --record FILE.gif to see its pictures";
        return false;
    }
    // Only X11 takes a window's pixels from the CPU itself; Wayland's window
    // surface goes through SDL's renderer.
    if (std::string(SDL_GetCurrentVideoDriver()) != "x11")
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    return true;
}

} // namespace

// Tries the same video start that Start uses and shuts it down again; the reason for a failure is
// dropped. A display given in the options stays in the environment afterwards.
bool LiveHost::DisplayReachable(const Options& options)
{
    std::string error;
    if (!OpenVideo(options, error))
        return false;
    SDL_Quit();
    return true;
}

LiveHost::LiveHost(Options options) : options_(std::move(options)), cost_(options_.speed), pictures_(options_.cycles) {}

LiveHost::~LiveHost()
{
    // The system is taken out only if it is still this host, so that another one installed since
    // stays. Then everything goes before what it rests on: the target before the window it
    // watches, and surface and window before SDL itself.
    if (ActiveSystem() == this)
        InstallSystem(nullptr);
    frame_.reset();
    target_.reset();
    if (canvas_)
        SDL_FreeSurface(canvas_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (sdl_)
        SDL_Quit();
}

int64_t LiveHost::NowUs() const
{
    using namespace std::chrono;
    // The steady clock does not jump when the wall time is set. Its zero point is arbitrary, so
    // ticks are counted from startUs_.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Whole milliseconds since Start: 1234567 microseconds give 1234. The value wraps to 0 after 2^32
// milliseconds, about 49.7 days, so deadlines are compared through TicksUntil and not directly.
uint32_t LiveHost::Now() { return uint32_t((NowUs() - startUs_) / 1000); }

int LiveHost::MessageBox(const char* text, const char* caption, unsigned style)
{
    const std::string body = Utf8(text), title = Utf8(caption);
    // Under XScreenSaver no one may answer a box: it goes to the log.
    if (sdl_ && !options_.Embedded()) {
        const Uint32 kind = (style & MB_ICONHAND) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(kind, title.c_str(), body.c_str(), window_) == 0)
            return IDOK;
    }
    // Also reached before video is up and when SDL cannot show the box, so the text is not lost.
    // The program gets IDOK in each case.
    FILE* out = style == MB_OK ? stdout : stderr;
    std::fprintf(out, "%s: %s\n", title.c_str(), body.c_str());
    std::fflush(out);
    return IDOK;
}

// Settles the screen size, the monitor, the placement and the frame time. An embedded host gets
// its window here; otherwise the window waits for Open, at the first write or wait. Start needs
// the results before it can install the display.
bool LiveHost::Place(std::string& error)
{
    if (options_.Embedded()) {
        std::optional<unsigned long> id = options_.windowId;
        if (!id && !(id = RootTarget(error)))
            return false;
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%lx", *id);
        target_ = std::make_unique<X11Target>(*id);
        // Checked before SDL gets the id, so that a wrong one ends with a plain message.
        if (!target_->Exists()) {
            error = std::string("there is no window ") + hex + " to draw into";
            return false;
        }
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(*id)));
        if (!window_) {
            error = std::string("cannot draw into the window ") + hex + ": " + SDL_GetError();
            return false;
        }
        target_->Watch(window_);
        SDL_GetWindowSize(window_, &screen_.width, &screen_.height);
        displayIndex_ = std::max(SDL_GetWindowDisplayIndex(window_), 0);
        ScopeSystemFolder(Scope("window", hex));
    } else {
        const int monitors = SDL_GetNumVideoDisplays();
        // Monitors count from 0: with two of them, 2 is refused and the message offers 0 to 1.
        if (options_.monitor >= monitors) {
            error = "there is no monitor " + std::to_string(options_.monitor) + ": this display has " +
                    std::to_string(monitors) + " (0 to " + std::to_string(monitors - 1) + ")";
            return false;
        }
        displayIndex_ = options_.monitor;
        SDL_GetDisplayBounds(displayIndex_, &bounds_);
        screen_ = Extent{bounds_.w, bounds_.h};
        // In a window the screen shrinks to the emulated desktop: the size asked for, or else the
        // one that placing on the whole monitor gives.
        if (options_.window) {
            const Extent desktop = options_.sizeGiven ? Extent{options_.width, options_.height}
                                                      : host::Place(screen_, nullptr, options_.scale).desktop;
            screen_ = desktop;
        }
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        ScopeSystemFolder(Scope("display", display && *display ? display : wayland ? wayland : "default"));
    }
    const Extent chosen{options_.width, options_.height};
    placement_ = host::Place(screen_, options_.sizeGiven ? &chosen : nullptr, options_.scale);
    SDL_DisplayMode mode;
    // 60 Hz gives 16666 microseconds a frame. A rate reported as 0 means unknown and leaves
    // frameUs_ as it was, which also avoids a division by zero.
    if (SDL_GetCurrentDisplayMode(displayIndex_, &mode) == 0 && mode.refresh_rate > 0)
        frameUs_ = 1000000 / mode.refresh_rate;
    return true;
}

// Runs at the first write or wait, and again whenever the window changes size. A repeat keeps the
// window but fetches its surface anew, since SDL drops the old one on a resize, and rebuilds the
// canvas and the frame to match.
bool LiveHost::Open(std::string& error)
{
    if (!window_) {
        const Uint32 flags = options_.window ? 0 : SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
        const int x = options_.window ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(unsigned(displayIndex_))) : bounds_.x;
        const int y = options_.window ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(unsigned(displayIndex_))) : bounds_.y;
        window_ = SDL_CreateWindow("Dovrelin", x, y, screen_.width, screen_.height, flags);
        if (!window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        if (!options_.window) {
            // X11: the window manager's full screen, asked for before the
            // window is shown; elsewhere SDL's.
            if (!MarkFullScreen(window_))
                SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            SDL_ShowWindow(window_);
        }
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    if (surface->w != screen_.width || surface->h != screen_.height) {
        // The window is not the size asked for (a window manager, a resize):
        // the same desktop, placed anew.
        screen_ = Extent{surface->w, surface->h};
        // The desktop size must stay: the emulated display was installed with it and the program
        // draws by it. Only its place and scale on the screen change.
        const Extent desktop = placement_.desktop;
        placement_ = host::Place(screen_, &desktop, options_.scale);
    }
    PixelLayout layout;
    const SDL_PixelFormat* f = surface->format;
    if (canvas_) {
        SDL_FreeSurface(canvas_);
        canvas_ = nullptr;
    }
    // A surface with four bytes a pixel is drawn into directly, with its own channel shifts. Any
    // other depth gets a 32-bit canvas, which Present blits across so that SDL converts the
    // pixels.
    if (f->BytesPerPixel == 4) {
        layout = PixelLayout{f->Rshift, f->Gshift, f->Bshift, f->Amask};
    } else {
        canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
        if (!canvas_) {
            error = std::string("cannot draw into the window: ") + SDL_GetError();
            return false;
        }
    }
    frame_ = std::make_unique<Frame>(screen_, placement_, layout);
    if (eventFd_ < 0)
        eventFd_ = EventDescriptor(window_);
    return true;
}

bool LiveHost::Start(std::string& error)
{
    // Made before anything can sleep: WaitForEvents asks it for the descriptor that a signal
    // wakes.
    signals_ = std::make_unique<CaughtSignals>();
    if (options_.Embedded())
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1"); // the daemon is in charge
    if (!OpenVideo(options_, error))
        return false;
    // Set only once SDL is up, because the destructor shuts SDL down by it and MessageBox decides
    // by it whether a box can be shown.
    sdl_ = true;
    if (!Place(error))
        return false;
    startUs_ = NowUs();
    paceUs_ = startUs_;
    InstallDisplay(placement_.desktop.width, placement_.desktop.height);
    ActiveDisplay()->SetWriteObserver([this](const RECT& r) { Written(r); });
    InstallSystem(this);
    // Where the real pointer stands, as an emulated position. Wayland tells
    // no client where the pointer is until it enters one of its windows: the
    // cursor stands in the middle, and the first report of the pointer is
    // taken as that place.
    pointerKnown_ = std::string(SDL_GetCurrentVideoDriver()) == "x11";
    if (pointerKnown_) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        // The program's own window is not open yet, so its corner is worked out from the centring
        // Open will ask for. A 640 wide window on a 1920 wide monitor at 0 starts at 640, and a
        // pointer at 700 is then 60 inside it.
        const int left = options_.window ? bounds_.x + (bounds_.w - screen_.width) / 2 : bounds_.x;
        const int top = options_.window ? bounds_.y + (bounds_.h - screen_.height) / 2 : bounds_.y;
        ToDesktop(placement_, x - left, y - top, mouseX_, mouseY_);
    } else {
        mouseX_ = placement_.desktop.width / 2;
        mouseY_ = placement_.desktop.height / 2;
    }
    input::PlaceCursor(mouseX_, mouseY_);
    // Claimed after Place has scoped the system folder, so that the single-copy rule counts per
    // display or per window.
    previous_ = ClaimSingleInstance() ? nullptr : kOtherCopy;
    return true;
}

// May be called many times: the windows are asked to close once, while hurry_ is set each time.
// closing_ stays set, so from then on Pump returns true and no wait sleeps.
void LiveHost::Close()
{
    hurry_ = true;
    if (!closing_) {
        closing_ = true;
        input::CloseAllWindows();
    }
}

void LiveHost::MoveMouse(int realX, int realY)
{
    int x, y;
    ToDesktop(placement_, realX, realY, x, y);
    // The first report is made to match where the cursor already stands. With the cursor at 320
    // and a first report of 100 the offset is 220, so a later report of 110 puts the cursor at
    // 330.
    if (!pointerKnown_) {
        pointerKnown_ = true;
        offsetX_ = mouseX_ - x;
        offsetY_ = mouseY_ - y;
    }
    mouseX_ = std::clamp(x + offsetX_, 0, placement_.desktop.width - 1);
    mouseY_ = std::clamp(y + offsetY_, 0, placement_.desktop.height - 1);
    input::MouseMove(mouseX_, mouseY_); // inside the same emulated pixel: no move, no message
}

// Closing, resizing and exposing concern the window itself and are handled in both modes, so they
// come before the embedded test; keys and mouse come after it.
void LiveHost::Handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: Close(); return;
    case SDL_SYSWMEVENT:
        if (target_)
            target_->See(event);
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            Close();
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Nothing can be drawn without a new surface and frame, so a failure here ends the
            // program, with its reason in error_.
            if (!Open(error_))
                Close();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED && frame_) {
            // The window's pixels were lost though the emulated display did not change, so the
            // whole frame is marked to be sent again.
            frame_->TouchAll();
        }
        return;
    default: break;
    }
    if (options_.Embedded())
        return; // XScreenSaver ends the saver, not the user's input
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        input::Key(VirtualKey(event.key.keysym.sym), event.type == SDL_KEYDOWN, (event.key.keysym.mod & KMOD_ALT) != 0);
        break;
    case SDL_MOUSEMOTION: MoveMouse(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The cursor moves first, so that the press is reported where it happened. A button other
        // than these three still moves the cursor but sends no click.
        MoveMouse(event.button.x, event.button.y);
        const Uint8 b = event.button.button;
        if (b != SDL_BUTTON_LEFT && b != SDL_BUTTON_RIGHT && b != SDL_BUTTON_MIDDLE)
            break;
        const input::Button button = b == SDL_BUTTON_LEFT    ? input::Button::Left
                                     : b == SDL_BUTTON_RIGHT ? input::Button::Right
                                                             : input::Button::Middle;
        input::MouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, mouseX_, mouseY_);
        break;
    }
    default: break;
    }
}

bool LiveHost::Pump()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Handle(event);
    if (CaughtSignals::Take() || (target_ && target_->Gone()))
        Close();
    const int shown = input::CursorDisplayCount() >= 0 ? 1 : 0;
    if (shown != cursorShown_) {
        cursorShown_ = shown;
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }
    // What the program's own input test would see, or a close on its way.
    MSG msg;
    // PM_NOREMOVE leaves the message in the queue: this only looks, and the program still finds it
    // there.
    return closing_ || PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
           PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
}

// Microseconds until a frame may go, 0 when one is due, -1 when there is nothing to show. With
// 16666 a frame, the last at 100000 and the clock at 110000, it gives 6666.
int64_t LiveHost::UntilFrame() const
{
    if (!frame_ || (target_ && target_->Gone()) || !frame_->Pending(*ActiveDisplay()))
        return -1;
    return std::max<int64_t>(0, presentedUs_ + frameUs_ - NowUs());
}

void LiveHost::Present()
{
    if (UntilFrame() != 0)
        return;
    // Taken before the copying, so that the work counts as part of the frame: 4000 microseconds
    // spent here leave 12666 of 16666 to wait.
    const int64_t now = NowUs();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface)
        return;
    SDL_Surface* target = canvas_ ? canvas_ : surface;
    if (SDL_MUSTLOCK(target))
        SDL_LockSurface(target);
    const std::vector<View> changed =
        frame_->Update(*ActiveDisplay(), static_cast<uint8_t*>(target->pixels), target->pitch);
    if (SDL_MUSTLOCK(target))
        SDL_UnlockSurface(target);
    std::vector<SDL_Rect> rects;
    for (const View& v : changed) {
        SDL_Rect r{v.x, v.y, v.width, v.height};
        rects.push_back(r);
        // The blit writes the clipped area back into the last entry of rects, so the update below
        // sends just what was copied.
        if (canvas_)
            SDL_BlitSurface(canvas_, &r, surface, &rects.back());
    }
    if (!rects.empty())
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
    presentedUs_ = now;
}

void LiveHost::WaitForEvents(int64_t timeoutUs)
{
    // What SDL already holds would not wake a poll(); the pump also sends
    // what Xlib has buffered.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return;
    if (eventFd_ < 0) {
        // SDL waits in whole milliseconds, so the time is rounded up: 1500 microseconds become 2
        // milliseconds. Rounded down, a short rest would become 0 and the caller would spin.
        SDL_WaitEventTimeout(nullptr, timeoutUs < 0 ? -1 : int((timeoutUs + 999) / 1000));
        return;
    }
    pollfd fds[2] = {{eventFd_, POLLIN, 0}, {signals_->WakeFd(), POLLIN, 0}};
    // 2500000 microseconds become 2 seconds and 500000000 nanoseconds. For a negative timeout the
    // limit is not passed on, and the sleep lasts until an event or a signal. Waking early does no
    // harm, as both callers loop and look at the clock again.
    timespec limit{timeoutUs / 1000000, long(timeoutUs % 1000000) * 1000};
    ppoll(fds, signals_->WakeFd() >= 0 ? 2 : 1, timeoutUs < 0 ? nullptr : &limit, nullptr);
}

void LiveHost::SleepUntil(int64_t untilUs)
{
    for (;;) {
        if (Pump()) {
            hurry_ = true; // the rest until the cycle's next input test runs at full speed
            return;
        }
        // Presented before the time is tested, so that a frame due just as the sleep ends is not
        // put off.
        Present();
        const int64_t now = NowUs();
        if (now >= untilUs)
            return;
        const int64_t frame = UntilFrame();
        // Sleeps to the nearer of the two: with 20000 to go and a frame due in 6666, it wakes at
        // 6666, presents and goes round again.
        WaitForEvents(frame < 0 ? untilUs - now : std::min(untilUs - now, frame));
    }
}

// Called from inside the program's own drawing, which therefore stands still until the write's
// cost has passed. That is how fast hardware keeps the emulated display's pace.
void LiveHost::Written(const RECT& r)
{
    if (!frame_ && !Open(error_)) {
        Close();
        return;
    }
    frame_->Touch(r);
    pictures_.Drew();
    const int64_t cost = cost_.CostUs(r);
    // Costs add up while the display is behind and start from now when it is idle: with a cost of
    // 300 and a pace of 5000, a write at 4000 gives 5300, one at 9000 gives 9300.
    paceUs_ = std::max(paceUs_, NowUs()) + cost;
    if (hurry_ || cost == 0) {
        Present();
        return;
    }
    SleepUntil(paceUs_);
}

// Returns when input waits, the program is closing or the deadline has passed. Without a deadline
// it sleeps on events alone, waking also for frames still to be shown.
void LiveHost::Wait(std::optional<uint32_t> deadline)
{
    if (!frame_ && !Open(error_)) {
        Close();
        return;
    }
    // The program has come to look at its queue, which is what the hurry was for; drawing after
    // this is paced again.
    hurry_ = false;
    pictures_.Waits(deadline.has_value());
    if (pictures_.PressAfterLast())
        return;
    for (;;) {
        if (Pump())
            return;
        Present();
        int64_t timeout = -1;
        if (deadline) {
            // The difference is signed, so a deadline already passed gives zero or less and
            // returns at once.
            const int32_t left = TicksUntil(*deadline, Now());
            if (left <= 0)
                return;
            timeout = int64_t(left) * 1000;
        }
        if (const int64_t frame = UntilFrame(); frame >= 0)
            timeout = timeout < 0 ? frame : std::min(timeout, frame);
        WaitForEvents(timeout);
    }
}

int LiveHost::Finish(int result, std::string& error)
{
    // The observer holds a pointer to this host, so it must be gone before the host is.
    if (ActiveDisplay())
        ActiveDisplay()->SetWriteObserver(nullptr);
    InstallSystem(nullptr);
    ReleaseSingleInstance();
    signals_.reset();
    // The host's own failure outweighs the program's result, since a program closed by it may
    // still return 0.
    if (!error_.empty()) {
        error = error_;
        return 2;
    }
    return result;
}

int LiveHost::Run(std::string& error)
{
    if (!Start(error)) {
        InstallSystem(nullptr);
        return 2;
    }
    // A copy, because WinMain takes a command line it may write to.
    std::string commandLine = options_.commandLine;
    const int result = WinMain(kProgramInstance, previous_, commandLine.data(), SW_SHOWNORMAL);
    return Finish(result, error);
}

} // namespace platform::host
