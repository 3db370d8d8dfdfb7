#include "platform/host/host.h"

#include "platform/display.h"
#include "platform/host/show_place.h"
#include "platform/host/signals.h"
#include "platform/host/utf8.h"
#include "platform/input.h"
#include "platform/instance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform::host {
namespace {

constexpr int kHangUpAfterMs = 1000;
// How far, in real pixels on either axis, the pointer may tremble from where
// it stood at the start without counting as a move.
constexpr int kPointerSlop = 2;

// The quotation file the program was given, as its resources hold it.
std::vector<unsigned char> Quotations()
{
    HRSRC found = FindResource(kProgramInstance, MAKEINTRESOURCE(1), MAKEINTRESOURCE(ProgramUserText().textType));
    HGLOBAL data = found ? LoadResource(kProgramInstance, found) : nullptr;
    if (!data)
        return {};
    std::vector<unsigned char> bytes;
    if (const auto* at = static_cast<const unsigned char*>(LockResource(data)))
        bytes.assign(at, at + GlobalSize(data));
    GlobalUnlock(data);
    FreeResource(data);
    return bytes;
}

// The saver's command line asks for its About box: /c or -c.
bool AsksForAbout(const std::string& line)
{
    return line.size() >= 2 && (line[0] == '-' || line[0] == '/') && (line[1] == 'c' || line[1] == 'C');
}

} // namespace

Host::Host(Options options, std::unique_ptr<Backend> backend)
    : options_(std::move(options)), backend_(std::move(backend)), cost_(options_.speed), pictures_(options_.cycles)
{
}

Host::~Host()
{
    if (ActiveSystem() == this)
        InstallSystem(nullptr);
    // The back end's end may talk to a display server that no longer
    // answers: the signals' watchdog stays until it is done.
    backend_.reset();
    signals_.reset();
}

std::unique_ptr<Backend> Host::Pick(const Options& options, std::string& error)
{
    const BackendRow* row = PickRow(options, error);
    return row ? row->Make(options) : nullptr;
}

const BackendRow* Host::PickRow(const Options& options, std::string& error)
{
    const std::vector<BackendRow>& rows = Backends();
    const auto asks = [&](const BackendRow& row) { return row.Asked && row.Asked(options); };
    const auto named = std::find_if(rows.begin(), rows.end(), [&](const BackendRow& row) {
        return options.backend.empty() ? asks(row) : options.backend == row.name;
    });
    if (named != rows.end()) {
        // Another row the options ask for would lose them.
        for (const BackendRow& row : rows)
            if (&row != &*named && asks(row)) {
                error = std::string("these options are for the ") + row.name + " back end, not " + named->name;
                return nullptr;
            }
        return &*named;
    }
    if (options.backend.empty()) {
        const auto fallback = std::find_if(rows.begin(), rows.end(), [](const BackendRow& row) { return !row.Asked; });
        if (fallback != rows.end())
            return &*fallback;
        error = "no way to show the saver with these options";
        return nullptr;
    }
    error = "no back end " + options.backend + " in this build (it has";
    for (const BackendRow& row : rows)
        error += std::string(" ") + row.name;
    error += ")";
    return nullptr;
}

uint32_t Host::Now()
{
    Settle(Debt::All); // the program reads the clock once the display is done
    return uint32_t((backend_->NowUs() - startUs_) / 1000);
}

int Host::MessageBox(const char* text, const char* caption, unsigned style)
{
    // A stop box says why the program cannot go on; if it then ends as if
    // all were well, the host says it failed.
    complained_ = complained_ || (style & MB_ICONHAND) != 0;
    return backend_->MessageBox(Utf8(text), Utf8(caption), style);
}

void Host::Aborting() { backend_->Aborting(); }

void Host::Fail(const std::string& reason)
{
    if (error_.empty())
        error_ = reason;
    Close(); // the program ends by its own path and cleans up
}

void Host::Close()
{
    hurry_ = true;
    closing_ = true;
    // What the program still draws on its way out is never shown: however
    // large the screen, it ends at once.
    if (Display* display = ActiveDisplay())
        display->Freeze();
    // A close asked for before the program has a window reaches the window
    // once there is one.
    if (!closeAsked_)
        closeAsked_ = input::CloseAllWindows();
}

bool Host::Start(std::string& error)
{
    started_ = true;
    // Caught from the start, so that a signal never ends the program with
    // its files half made; live, the display server may be what keeps the
    // program from ending after one.
    signals_ = std::make_unique<CaughtSignals>(backend_->Virtual() ? 0 : kHangUpAfterMs);
    if (!backend_->Open(error)) {
        error_ = error;
        return false;
    }
    const Placement placement = backend_->Where();
    if (const std::string scope = backend_->Scope(); !scope.empty())
        ScopeSystemFolder(scope);
    startUs_ = backend_->Virtual() ? 0 : backend_->NowUs();
    paceUs_ = backend_->NowUs();
    InstallDisplay(placement.desktop.width, placement.desktop.height);
    ActiveDisplay()->SetWriteObserver([this](const RECT& r) { Written(r, 0, 0); });
    ActiveDisplay()->SetScrollObserver([this](const RECT& r, int dx, int dy) { Written(r, dx, dy); });
    trace_ = HostTrace::FromEnvironment();
    ActiveDisplay()->SetReadObserver([this] {
        if (trace_)
            trace_->Read(backend_->NowUs());
        Settle(Debt::UpToTheNextFrame);
    });
    InstallSystem(this);
    // Where the real pointer stands, as an emulated position. Where the back
    // end cannot tell, the cursor stands in the middle, and the first report
    // of the pointer is taken as that place.
    if (const std::optional<Spot> at = backend_->Pointer()) {
        pointerStart_ = *at;
        ToDesktop(placement, at->x, at->y, mouseX_, mouseY_);
        int x, y;
        ToDesktopBeyond(placement, at->x, at->y, x, y);
        offsetX_ = mouseX_ - x; // a pointer on another monitor: the cursor at the desktop's nearest edge
        offsetY_ = mouseY_ - y;
    } else {
        mouseX_ = placement.desktop.width / 2;
        mouseY_ = placement.desktop.height / 2;
    }
    cursorX_ = mouseX_;
    cursorY_ = mouseY_;
    input::PlaceCursor(mouseX_, mouseY_);
    bool claimed = ClaimSingleInstance();
    // A copy on no screen takes a folder of its own when the user's is
    // held: each of any number of headless runs writes what it was asked.
    if (!claimed && !backend_->OnScreen()) {
        ScopeSystemFolderToThisCopy();
        claimed = ClaimSingleInstance();
    }
    previous_ = claimed ? nullptr : kOtherCopy;
    continueShow_ = !options_.fromStart && (options_.continueShow || backend_->ContinuesShow());
    if (continueShow_)
        LoadShow();
    return true;
}

void Host::LoadShow()
{
    const std::vector<unsigned char> quotations = Quotations();
    showKey_ = QuotationsKey(quotations);
    // Missing, broken or another file's: the show starts at its start.
    if (const std::optional<std::string> text = LoadShowText(showKey_))
        resumeAt_ = ParseShowPlace(*text, showKey_, quotations);
}

void Host::WindowMade()
{
    // The program's first window: its quotation file is open and nothing of
    // it read yet.
    if (std::exchange(windowMade_, true) || !resumeAt_)
        return;
    ProgramResumeShow(*resumeAt_);
}

void Host::WindowEnding()
{
    if (continueShow_ && windowMade_)
        stoppedAt_ = ProgramShowPlace();
}

void Host::KeepShow()
{
    std::string why;
    // Not kept, the next show starts at the start: the saver still ran as
    // it should, so this one's result stands. Said once, however often it
    // is tried.
    if (stoppedAt_ && !SaveShowText(showKey_, ShowPlaceText(*stoppedAt_, showKey_), why) &&
        !std::exchange(keepFailed_, true))
        std::fprintf(stderr, "dovrelin: %s\n", why.c_str());
    stoppedAt_.reset();
}

int Host::Finish(int result, std::string& error)
{
    if (started_) {
        if (const std::string failure = backend_->TakeFailure(); !failure.empty() && error_.empty())
            error_ = failure;
        std::string why;
        if (!backend_->Finish(!error_.empty(), why) && error_.empty())
            error_ = why;
        KeepShow();
        if (Display* display = ActiveDisplay()) {
            display->SetWriteObserver(nullptr);
            display->SetScrollObserver(nullptr);
            display->SetReadObserver(nullptr);
        }
        InstallSystem(nullptr);
        ReleaseSingleInstance();
        trace_.reset();
        started_ = false;
    }
    if (!error_.empty()) {
        error = error_;
        return 2;
    }
    // The box said why; the exit code says that it failed.
    return result == 0 && complained_ ? 2 : result;
}

int Host::Run(std::string& error)
{
    if (!Start(error))
        return Finish(2, error);
    std::string commandLine = options_.commandLine;
    const int result = WinMain(Instance(), previous_, commandLine.data(), SW_SHOWNORMAL);
    // The saver ends at once beside a copy that holds the screen, as it
    // always has; the user is told why nothing came (any copy shows the About box).
    if (previous_ && !AsksForAbout(options_.commandLine))
        std::fputs("dovrelin: another copy already shows the saver on this screen\n", stderr);
    return Finish(result, error);
}

bool Host::MoveMouse(int realX, int realY)
{
    const Placement placement = backend_->Where();
    if (!pointerStart_) {
        // Where the back end could not tell, the first report is where the
        // pointer stood, and the cursor in the middle stands for it.
        pointerStart_ = Spot{realX, realY};
        int x, y;
        ToDesktopBeyond(placement, realX, realY, x, y);
        offsetX_ = mouseX_ - x;
        offsetY_ = mouseY_ - y;
    }
    // A hand resting on the mouse makes it tremble by a pixel or two: until
    // the pointer has gone further than that from where it stood, the
    // cursor stays on its spot, whatever the scale.
    if (!pointerLeft_ && std::abs(realX - pointerStart_->x) <= kPointerSlop &&
        std::abs(realY - pointerStart_->y) <= kPointerSlop)
        return false;
    pointerLeft_ = true;
    // Not clamped to the desktop: a move on another monitor, or along the
    // black border, is a move on every axis.
    int x, y;
    ToDesktopBeyond(placement, realX, realY, x, y);
    mouseX_ = x + offsetX_;
    mouseY_ = y + offsetY_;
    input::MouseMove(mouseX_, mouseY_); // inside the same emulated pixel: no move, no message
    return mouseX_ != cursorX_ || mouseY_ != cursorY_;
}

void Host::Handle(const Event& event)
{
    if (event.kind == Event::Kind::Close) {
        Close();
        return;
    }
    if (!backend_->TakesInput())
        return;
    switch (event.kind) {
    case Event::Kind::Key:
        // A key held as the saver appeared may have gone down before the
        // program took input, and only its release reach it: every release
        // comes with a press, which ends the saver as the user meant.
        if (!event.down)
            input::Key(event.key, true, event.alt);
        input::Key(event.key, event.down, event.alt);
        ending_ = true;
        break;
    case Event::Kind::MouseMove: ending_ = MoveMouse(event.x, event.y) || ending_; break;
    case Event::Kind::MouseButton: {
        ending_ = MoveMouse(event.x, event.y) || ending_;
        const input::Button button = event.button == Event::Button::Left    ? input::Button::Left
                                     : event.button == Event::Button::Right ? input::Button::Right
                                                                            : input::Button::Middle;
        input::MouseButton(button, event.down, mouseX_, mouseY_);
        break;
    }
    case Event::Kind::Close: break;
    }
}

bool Host::Pump()
{
    backend_->Pump(events_);
    for (const Event& event : events_)
        Handle(event);
    events_.clear();
    if (CaughtSignals::Take()) {
        backend_->Stopping(); // what is recorded so far is kept, at once
        if (const char* signal = CaughtSignals::Fatal())
            Fail(std::string("ended by the signal SIG") + signal);
        Close();
    }
    if (const std::string failure = backend_->TakeFailure(); !failure.empty())
        Fail(failure);
    if (backend_->Gone() || (closing_ && !closeAsked_))
        Close();
    const int shown = input::CursorDisplayCount() >= 0 ? 1 : 0;
    if (shown != cursorShown_) {
        cursorShown_ = shown;
        backend_->ShowCursor(shown != 0);
    }
    // What the program's own input test would see, or a close on its way.
    MSG msg;
    return closing_ || PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
           PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
}

int64_t Host::UntilFrame()
{
    if (backend_->Gone() || !backend_->Pending(*ActiveDisplay()))
        return -1;
    return std::max<int64_t>(0, nextFrameUs_ - backend_->NowUs());
}

void Host::PresentIfDue()
{
    // While input waits, the program runs to its next look at the queue
    // without being shown; what it drew meanwhile goes with the next frame.
    if (hurry_ || UntilFrame() != 0)
        return;
    backend_->Present(*ActiveDisplay());
    if (trace_)
        trace_->Presented(backend_->NowUs());
    // The grid counts from the first frame; a frame that came late moves
    // the next to the grid point after it, it is not carried.
    const int64_t now = backend_->NowUs();
    const int64_t frame = std::max<int64_t>(backend_->FrameUs(), 1);
    if (firstFrameUs_ < 0)
        firstFrameUs_ = now;
    nextFrameUs_ = firstFrameUs_ + ((now - firstFrameUs_) / frame + 1) * frame;
}

void Host::SleepUntil(int64_t untilUs)
{
    for (;;) {
        // A virtual clock keeps its pace whatever comes, so that runs stay
        // the same; a real one hurries until the program's next input test.
        // Only input that ends the program hurries it: a click on the
        // cursor's own spot leaves the show at its pace.
        Pump();
        if ((closing_ || ending_) && !backend_->Virtual()) {
            hurry_ = true;
            return;
        }
        PresentIfDue();
        const int64_t now = backend_->NowUs();
        if (now >= untilUs)
            return;
        const int64_t frame = UntilFrame();
        SleepOn(frame < 0 ? untilUs : std::min(untilUs, now + frame));
    }
}

void Host::SleepOn(int64_t untilUs)
{
    backend_->Sleep(untilUs);
    // A wake that came late (a browser's timer counts whole milliseconds,
    // and later still under load) is the host's delay, not the program's: up
    // to a frame of it is not taken from the display's time.
    lateUs_ = backend_->Virtual() || untilUs < 0
                  ? 0
                  : std::clamp<int64_t>(backend_->NowUs() - untilUs, 0, backend_->FrameUs());
}

void Host::Settle(Debt debt)
{
    // Pumping looks at the queue, which reads the clock: once is enough.
    if (settling_)
        return;
    settling_ = true;
    if (CaughtSignals::Pending())
        Pump();
    if (hurry_ || paceUs_ <= backend_->NowUs()) {
        PresentIfDue();
    } else if (debt == Debt::All || backend_->Virtual() || UntilFrame() < 0) {
        SleepUntil(paceUs_);
    } else if (paceUs_ >= nextFrameUs_) {
        // Drawing runs ahead of the display by less than a frame, so that
        // the host wakes once a frame, not once a write: the frame then
        // shows everything done by its time.
        SleepUntil(nextFrameUs_);
    }
    settling_ = false;
}

void Host::Written(const RECT& r, int dx, int dy)
{
    if (trace_)
        trace_->Wrote(backend_->NowUs(), r);
    if (dx || dy)
        backend_->Scrolled(r, dx, dy);
    else
        backend_->Touch(r);
    pictures_.Drew();
    // The display is busy with this write until its cost is paid, which
    // happens before the screen is next read.
    paceUs_ = std::max(paceUs_, backend_->NowUs() - lateUs_) + cost_.CostUs(r);
}

void Host::Wait(std::optional<uint32_t> deadline)
{
    Settle(Debt::All);
    hurry_ = false;
    if (pictures_.Waits(deadline.has_value()) && error_.empty()) {
        std::string why;
        if (!backend_->PictureDone(pictures_.Count(), why))
            Fail(why);
        if (continueShow_ && backend_->EndsUnannounced()) {
            stoppedAt_ = ProgramShowPlace();
            KeepShow();
        }
    }
    if (idleHook_)
        idleHook_();
    if (pictures_.PressAfterLast())
        return;
    for (;;) {
        if (Pump())
            return;
        PresentIfDue();
        const int64_t now = backend_->NowUs();
        int64_t until = -1;
        if (deadline) {
            const int32_t left = TicksUntil(*deadline, uint32_t((now - startUs_) / 1000));
            if (left <= 0)
                return;
            until = startUs_ + ((now - startUs_) / 1000 + left) * 1000;
        } else if (backend_->Virtual()) {
            Close(); // nothing is due and no input will come: end, do not spin
            return;
        }
        if (const int64_t frame = UntilFrame(); frame >= 0)
            until = until < 0 ? now + frame : std::min(until, now + frame);
        SleepOn(until);
    }
}

} // namespace platform::host
