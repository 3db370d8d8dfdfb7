// The web back end. The canvas holds the desktop at its own size, and the
// browser shows it at the whole factor the placement gives (pixelated, as
// the X server scales it on X11): a frame sends the canvas only the
// rectangles it changed, and the browser's compositor is not given more
// pixels than the desktop has. The program sleeps on the browser's timer
// with its stack kept (Asyncify), so that the host's life cycle and the
// program's message loop run as on a desktop; the page's input comes
// through its event handlers, which wake the sleep.
//
// In a window of the desktop, the first key or click asks for full screen
// and is the user's, not the saver's; where the browser refuses, or the page
// fills the screen already (full screen, a kiosk), every key and mouse move
// reaches the saver as on a desktop. Leaving full screen is input too.
#include "platform/host/web/backend.h"

#include "platform/host/frame.h"
#include "platform/host/web/page.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::host::web {
namespace {

constexpr WPARAM kUnnamedKey = 0x88; // a key with no virtual-key code of its own

class WebBackend;
WebBackend* g_backend = nullptr; // the one the page's handlers talk to

class WebBackend : public Backend {
public:
    WebBackend() = default;
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    int64_t NowUs() override { return int64_t(PageNowMs() * 1000.0); }
    bool Open(std::string& error) override;
    Placement Where() const override { return placement_; }
    // A page is closed, or a browser's saver taken down, without a word to it.
    bool EndsUnannounced() const override { return true; }
    void ShowCursor(bool shown) override { web::ShowCursor(shown); }
    void Pump(std::vector<Event>& events) override;
    void Sleep(int64_t untilUs) override;
    void Touch(const RECT& r) override { frame_->Touch(r); }
    bool Pending(const Display& display) const override { return frame_->Pending(display); }
    void Present(const Display& display) override;
    bool PictureDone(uint64_t count, std::string& error) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;

    // From the page's handlers.
    void Key(const EmscriptenKeyboardEvent& e, bool down);
    void Mouse(const EmscriptenMouseEvent& e, int type);
    void Touched();
    void Resized() { resized_ = true; }
    void FullScreenChanged(bool on);
    void FullScreenAnswered(bool granted);

private:
    enum class Gate { Open, Asking, Asked };
    // An input of the user's: the saver's once the gate is open; the first
    // one asks for full screen and waits for the answer.
    void Take(const Event& event, bool asks);
    void Fit();

    Extent window_;
    Placement placement_;
    std::unique_ptr<Frame> frame_;
    std::vector<uint32_t> pixels_;
    std::vector<Event> events_;
    std::vector<Event> held_;         // what came while full screen was asked for
    std::vector<uint16_t> swallowed_; // keys that asked for full screen: their release is not the saver's
    Gate gate_ = Gate::Open;
    bool resized_ = false;
    bool fullScreen_ = false;
    int64_t startUs_ = 0;
};

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*)
{
    g_backend->Key(*e, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE; // the page does nothing else with keys
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*)
{
    g_backend->Mouse(*e, type);
    return EM_FALSE;
}

EM_BOOL OnTouch(int, const EmscriptenTouchEvent*, void*)
{
    g_backend->Touched();
    return EM_TRUE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*)
{
    g_backend->Resized();
    return EM_FALSE;
}

EM_BOOL OnFullScreen(int, const EmscriptenFullscreenChangeEvent* e, void*)
{
    g_backend->FullScreenChanged(e->isFullscreen);
    return EM_FALSE;
}

const char* const kWindow = EMSCRIPTEN_EVENT_TARGET_WINDOW;
const char* const kDocument = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;

void Listen(bool on)
{
    emscripten_set_keydown_callback(kWindow, nullptr, EM_TRUE, on ? OnKey : nullptr);
    emscripten_set_keyup_callback(kWindow, nullptr, EM_TRUE, on ? OnKey : nullptr);
    emscripten_set_mousemove_callback(kDocument, nullptr, EM_TRUE, on ? OnMouse : nullptr);
    emscripten_set_mousedown_callback(kDocument, nullptr, EM_TRUE, on ? OnMouse : nullptr);
    emscripten_set_mouseup_callback(kDocument, nullptr, EM_TRUE, on ? OnMouse : nullptr);
    emscripten_set_touchstart_callback(kDocument, nullptr, EM_TRUE, on ? OnTouch : nullptr);
    emscripten_set_resize_callback(kWindow, nullptr, EM_TRUE, on ? OnResize : nullptr);
    emscripten_set_fullscreenchange_callback(kDocument, nullptr, EM_TRUE, on ? OnFullScreen : nullptr);
}

WebBackend::~WebBackend()
{
    Listen(false);
    g_backend = nullptr;
}

bool WebBackend::Open(std::string&)
{
    g_backend = this;
    startUs_ = NowUs();
    gate_ = FillsScreen() ? Gate::Open : Gate::Asking;
    int width = 0, height = 0;
    WindowSize(width, height);
    window_ = Extent{width, height};
    placement_ = Place(window_, nullptr, Scale::Integer);
    const Extent& desktop = placement_.desktop;
    PlaceCanvas(desktop, placement_.view, placement_.Shrunk());
    frame_ = std::make_unique<Frame>(desktop, Placement{desktop, ScreenRect{0, 0, desktop.width, desktop.height}},
                                     PixelLayout{0, 8, 16, 0xff000000u});
    pixels_.assign(size_t(desktop.width) * size_t(desktop.height), 0);
    Listen(true);
    return true;
}

void WebBackend::Fit()
{
    // The desktop keeps its size; the new window shows it as large as fits.
    int width = 0, height = 0;
    WindowSize(width, height);
    if (Extent{width, height} == window_)
        return;
    window_ = Extent{width, height};
    placement_ = Place(window_, &placement_.desktop, Scale::Integer);
    PlaceCanvas(placement_.desktop, placement_.view, placement_.Shrunk());
}

void WebBackend::Pump(std::vector<Event>& events)
{
    if (std::exchange(resized_, false))
        Fit();
    events.insert(events.end(), events_.begin(), events_.end());
    events_.clear();
}

void WebBackend::Sleep(int64_t untilUs)
{
    // The browser's timer counts whole milliseconds and never wakes early:
    // rounded up, one sleep reaches the time asked for.
    const double ms = untilUs < 0 ? 1e9 : std::ceil(double(untilUs - NowUs()) / 1000.0);
    if (events_.empty() && !resized_)
        SleepMs(std::max(ms, 0.0));
}

void WebBackend::Present(const Display& display)
{
    const Extent& d = placement_.desktop;
    for (const ScreenRect& v : frame_->Update(display, reinterpret_cast<uint8_t*>(pixels_.data()), d.width * 4))
        PutPixels(pixels_.data(), d.width, d.height, v.x, v.y, v.width, v.height);
}

bool WebBackend::PictureDone(uint64_t count, std::string&)
{
    // The finished picture is on the canvas when the page hears of it.
    if (Pending(*ActiveDisplay()))
        Present(*ActiveDisplay());
    TellPicture(count, NowUs() - startUs_);
    return true;
}

int WebBackend::MessageBox(const std::string& text, const std::string& caption, unsigned)
{
    SayOnPage(caption + ": " + text);
    return IDOK;
}

void WebBackend::Take(const Event& event, bool asks)
{
    if (event.kind == Event::Kind::Key && !event.down) {
        const auto key = std::find(swallowed_.begin(), swallowed_.end(), event.key);
        if (key != swallowed_.end()) {
            swallowed_.erase(key);
            return;
        }
    }
    switch (gate_) {
    case Gate::Open: events_.push_back(event); break;
    case Gate::Asked: held_.push_back(event); break;
    case Gate::Asking:
        if (!asks)
            return; // a move over the window of a desktop is not yet the saver's
        gate_ = Gate::Asked;
        held_.push_back(event);
        if (event.kind == Event::Kind::Key)
            swallowed_.push_back(event.key);
        AskFullScreen();
        break;
    }
    WakeSoon();
}

void WebBackend::FullScreenAnswered(bool granted)
{
    // Granted, the show goes on full screen; refused, what asked is the
    // saver's input, as on a desktop.
    gate_ = Gate::Open;
    if (!granted) {
        events_.insert(events_.end(), held_.begin(), held_.end());
        swallowed_.clear();
    }
    held_.clear();
    fullScreen_ = fullScreen_ || granted;
    WakeSoon();
}

void WebBackend::FullScreenChanged(bool on)
{
    resized_ = true;
    if (fullScreen_ && !on)
        events_.push_back(Event{}); // the user left full screen: the show ends
    fullScreen_ = on;
    WakeSoon();
}

void WebBackend::Key(const EmscriptenKeyboardEvent& e, bool down)
{
    Event event;
    event.kind = Event::Kind::Key;
    event.key = uint16_t(e.keyCode > 0 && e.keyCode < 0xFF ? e.keyCode : kUnnamedKey);
    event.down = down;
    event.alt = e.altKey;
    Take(event, down);
}

void WebBackend::Mouse(const EmscriptenMouseEvent& e, int type)
{
    // The page's CSS pixels, as the canvas's device pixels.
    const double ratio = emscripten_get_device_pixel_ratio();
    Event event;
    event.x = int(std::floor(e.clientX * ratio));
    event.y = int(std::floor(e.clientY * ratio));
    event.kind = type == EMSCRIPTEN_EVENT_MOUSEMOVE ? Event::Kind::MouseMove : Event::Kind::MouseButton;
    event.down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    event.button = e.button == 2 ? Event::Button::Right : e.button == 1 ? Event::Button::Middle : Event::Button::Left;
    Take(event, event.kind == Event::Kind::MouseButton && event.down);
}

void WebBackend::Touched()
{
    // A touch has no place the pointer stood before it: it ends the show as
    // a close does.
    Take(Event{}, true);
}

} // namespace

std::unique_ptr<Backend> MakeWebBackend(const Options&) { return std::make_unique<WebBackend>(); }

} // namespace platform::host::web

// The page's answer to a request for full screen.
extern "C" EMSCRIPTEN_KEEPALIVE void dovrelin_full_screen_answered(int granted)
{
    if (platform::host::web::g_backend)
        platform::host::web::g_backend->FullScreenAnswered(granted != 0);
}
