// The Win32 back end: the emulated display on today's Windows, full screen
// on the primary monitor with every other monitor black, or scaled down in
// the preview window of Screen Saver Settings; in real time, waiting in
// MsgWaitForMultipleObjects at no cost.
#include "platform/host/win32/backend.h"

#include "platform/host/frame.h"
#include "platform/host/win32/screen.h"
#include "platform/host/win32/settings_dialog.h"
#include "platform/resources.h"

#include <cstdio>
#include <utility>

namespace platform::host::win32 {
namespace {

class Win32Backend : public Backend {
public:
    Win32Backend(const Options& options, const std::string& notice) : options_(options), notice_(notice) {}

    int64_t NowUs() override { return ClockUs(); }
    bool Open(std::string& error) override;
    Placement Where() const override { return placement_; }
    // Full screen, one copy a session, under the mutex's own name; previews
    // beside it, one a window.
    std::string Scope() const override { return parent_ ? "preview-" + std::to_string(parent_) : std::string(); }
    std::optional<Spot> Pointer() override;
    bool TakesInput() const override { return parent_ == 0; }
    // A preview in the Screen Saver Settings shows the start, and moves no
    // show of the user's on.
    bool ContinuesShow() const override { return parent_ == 0; }
    void ShowCursor(bool shown) override
    {
        if (screen_)
            screen_->ShowCursor(shown);
    }
    int64_t FrameUs() const override { return frameUs_; }
    void Pump(std::vector<Event>& events) override;
    void Sleep(int64_t untilUs) override
    {
        if (screen_)
            screen_->Sleep(untilUs);
    }
    bool Gone() const override { return screen_ && screen_->Gone(); }
    std::string TakeFailure() override { return std::exchange(failure_, {}); }
    void Touch(const RECT& r) override
    {
        if (Show())
            frame_->Touch(r);
    }
    bool Pending(const Display& display) const override { return frame_ && frame_->Pending(display); }
    void Present(const Display& display) override
    {
        screen_->Show(frame_->Update(display, screen_->Pixels(), screen_->Pitch()));
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;

private:
    bool Configuring() const;
    // Opens the windows at the first picture: a copy that ends at once
    // never shows one.
    bool Show();

    Options options_;
    std::string notice_;
    uintptr_t parent_ = 0; // the preview's window
    ScreenRect area_;
    std::vector<ScreenRect> others_;
    Placement placement_;
    int64_t frameUs_ = 16667;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<Frame> frame_;
    std::string failure_;
};

bool Win32Backend::Configuring() const { return options_.commandLine == "/c"; }

int Win32Backend::MessageBox(const std::string& text, const std::string& caption, unsigned style)
{
    // The box of /c and /c:HWND belongs to the window that asked for it.
    const uintptr_t owner = options_.windowId && !parent_ ? uintptr_t(*options_.windowId) : 0;
    // The program's About box is the settings dialog, which shows its text.
    if (Configuring() && style == MB_OK) {
        std::span<const unsigned char> font;
        for (const Resource& r : ProgramResources())
            if (r.type == ProgramUserText().fontType)
                font = std::span(r.data, r.size);
        if (RunSettingsDialog(reinterpret_cast<void*>(owner), caption, text, font) != -1)
            return IDOK;
    }
    return ShowMessageBox(text, caption, style, owner);
}

bool Win32Backend::Open(std::string& error)
{
    if (options_.windowId && !Configuring()) {
        parent_ = uintptr_t(*options_.windowId);
        if (!WindowExists(parent_)) {
            error = "there is no window " + std::to_string(parent_) + " to preview in";
            return false;
        }
        const Extent client = ClientSize(parent_);
        area_ = ScreenRect{0, 0, client.width, client.height};
    } else {
        std::vector<ScreenRect> monitors = Monitors();
        area_ = monitors.front();
        others_.assign(monitors.begin() + 1, monitors.end());
    }
    placement_ = Place(Extent{area_.width, area_.height}, nullptr, Scale::Integer);
    frameUs_ = 1000000 / RefreshRate();
    return true;
}

std::optional<Spot> Win32Backend::Pointer()
{
    if (parent_)
        return std::nullopt;
    const Spot at = CursorOnScreen();
    return Spot{at.x - area_.x, at.y - area_.y};
}

bool Win32Backend::Show()
{
    if (frame_)
        return true;
    if (!failure_.empty())
        return false;
    screen_ = Screen::Open(area_, others_, parent_, notice_, failure_);
    if (!screen_)
        return false;
    const Extent size = screen_->Size();
    if (size.width != area_.width || size.height != area_.height)
        placement_ = Place(size, &placement_.desktop, Scale::Integer);
    frame_ = std::make_unique<Frame>(size, placement_, PixelLayout{});
    return true;
}

void Win32Backend::Pump(std::vector<Event>& events)
{
    if (Show())
        screen_->Pump(events);
}

} // namespace

std::unique_ptr<Backend> MakeWin32Backend(const Options& options, const std::string& notice)
{
    return std::make_unique<Win32Backend>(options, notice);
}

} // namespace platform::host::win32
