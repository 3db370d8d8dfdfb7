/*
 * Runs the program's WinMain on a virtual clock, with no real waiting. Start installs the display,
 * the write observer and this object as the system, then WinMain runs, and Finish takes them down
 * again. Each observed write is charged its display time, and a wait with a deadline jumps the
 * clock to it; both tell the recorder the new time. The first failure is held in error_ until
 * Finish turns it into exit code 2.
 */
#include "platform/host/headless.h"

#include "platform/display.h"
#include "platform/host/png.h"
#include "platform/host/signals.h"
#include "platform/host/utf8.h"
#include "platform/input.h"
#include "platform/instance.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace platform::host {
namespace {

} // namespace

HeadlessHost::HeadlessHost(Options options)
    : options_(std::move(options)), cost_(options_.speed), pictures_(options_.cycles)
{
}

HeadlessHost::~HeadlessHost()
{
    if (ActiveSystem() == this)
        InstallSystem(nullptr);
}

uint32_t HeadlessHost::Now() { return uint32_t(nowUs_ / 1000); }

// Returns IDOK at once. MB_OK is 0, so a box with any icon or other button flag goes to stderr.
int HeadlessHost::MessageBox(const char* text, const char* caption, unsigned style)
{
    // The About box is the program's answer, the rest are complaints.
    FILE* out = style == MB_OK ? stdout : stderr;
    std::fprintf(out, "%s: %s\n", Utf8(caption).c_str(), Utf8(text).c_str());
    std::fflush(out);
    return IDOK;
}

void HeadlessHost::Aborting()
{
    if (recorder_)
        recorder_->Abandon();
}

void HeadlessHost::Fail(const std::string& reason)
{
    if (error_.empty())
        error_ = reason;
    input::CloseAllWindows(); // the program ends by its own path and cleans up
}

void HeadlessHost::CloseForSignal()
{
    if (!CaughtSignals::Take())
        return;
    if (recorder_)
        recorder_->Stop(); // what is recorded so far is kept, at once
    if (!closing_) {
        closing_ = true;
        input::CloseAllWindows();
    }
}

void HeadlessHost::AdvanceTo(int64_t us)
{
    // The clock never runs back: an earlier time leaves it where it stands.
    nowUs_ = std::max(nowUs_, us);
    if (recorder_)
        recorder_->Advance(*ActiveDisplay(), nowUs_);
}

void HeadlessHost::Written(const RECT& r)
{
    pictures_.Drew();
    if (recorder_)
        recorder_->Touched();
    // At speed 1 a 640 x 480 write costs 4000 + 307200 * 0.0005425, rounded to 4167 us; at speed 0
    // drawing takes no time.
    AdvanceTo(nowUs_ + cost_.CostUs(r));
    CloseForSignal();
}

void HeadlessHost::Wait(std::optional<uint32_t> deadline)
{
    CloseForSignal();
    // Waits stands first so that it is called at every wait, even when no pictures are written.
    if (pictures_.Waits(deadline.has_value()) && !options_.snapshotDir.empty() && error_.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/cycle-%04llu.png", static_cast<unsigned long long>(pictures_.Count()));
        std::string why;
        if (!WritePng(*ActiveDisplay(), options_.snapshotDir + name, why))
            Fail(why);
    }
    if (idleHook_)
        idleHook_();
    if (pictures_.PressAfterLast())
        return;
    if (deadline) {
        const int64_t ahead = std::max(TicksUntil(*deadline, Now()), 0);
        // Lands on a whole millisecond: at 1234567 us with 66 ticks ahead, (1234 + 66) * 1000
        // gives 1300000. A deadline already past gives 1234000, which AdvanceTo ignores.
        AdvanceTo((nowUs_ / 1000 + ahead) * 1000);
        return;
    }
    // Nothing is due and no input will come: end the program, do not spin.
    if (!closing_) {
        closing_ = true;
        input::CloseAllWindows();
    }
}

HINSTANCE HeadlessHost::Instance() const { return kProgramInstance; }

bool HeadlessHost::Start(std::string& error)
{
    // Caught from the start, so that a signal never ends the program with
    // its files half made.
    signals_ = std::make_unique<CaughtSignals>();
    if (!options_.snapshotDir.empty()) {
        struct stat st;
        if (mkdir(options_.snapshotDir.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot make the folder " + options_.snapshotDir + ": " + std::strerror(errno);
            return false;
        }
        // EEXIST is also what mkdir gives for a plain file of that name, hence this second look.
        if (stat(options_.snapshotDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = options_.snapshotDir + " is not a folder";
            return false;
        }
    }
    if (!options_.recordFile.empty()) {
        recorder_ =
            GifRecorder::Open(options_.recordFile, options_.width, options_.height, error, CaughtSignals::Pending);
        if (!recorder_)
            return false;
    }
    InstallDisplay(options_.width, options_.height);
    ActiveDisplay()->SetWriteObserver([this](const RECT& r) { Written(r); });
    InstallSystem(this);
    input::PlaceCursor(options_.width / 2, options_.height / 2);
    previous_ = ClaimSingleInstance() ? nullptr : kOtherCopy;
    return true;
}

int HeadlessHost::Finish(int result, std::string& error)
{
    if (recorder_) {
        AdvanceTo(nowUs_ + GifRecorder::kFrameStepUs);
        std::string why;
        if (!error_.empty() || !recorder_->Drawn()) // a failure, or a start that was refused
            recorder_->Abandon();
        else if (!recorder_->Close(why))
            error_ = why;
        recorder_.reset();
    }
    // The observer holds this object's pointer, so it must go before the host does.
    ActiveDisplay()->SetWriteObserver(nullptr);
    InstallSystem(nullptr);
    ReleaseSingleInstance();
    signals_.reset();
    if (!error_.empty()) {
        error = error_;
        return 2;
    }
    return result;
}

int HeadlessHost::Run(std::string& error)
{
    // Start can fail only before it installs the display and system, so Finish is not needed here.
    if (!Start(error))
        return 2;
    // WinMain takes a writable string, so it gets a copy and options_ stays unchanged.
    std::string commandLine = options_.commandLine;
    const int result = WinMain(kProgramInstance, previous_, commandLine.data(), SW_SHOWNORMAL);
    return Finish(result, error);
}

} // namespace platform::host
