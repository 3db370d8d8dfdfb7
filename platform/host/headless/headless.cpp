/*
 * Keeps time as a plain counter and turns what the program draws into files: a PNG for each
 * finished picture and a GIF of the run, each left out when its path is empty. Open comes first,
 * since it makes the folder and the recorder that later calls use. Sleep moves the clock and hands
 * the display to the recorder, and Finish closes or abandons the recording.
 */
#include "platform/host/headless/headless.h"

#include "platform/host/images/png.h"
#include "platform/host/signals.h"
#include "platform/host/stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace platform::host {

HeadlessBackend::HeadlessBackend(const Options& options)
    : desktop_{options.width, options.height}, snapshotDir_(options.snapshotDir), recordFile_(options.recordFile)
{
}

bool HeadlessBackend::Open(std::string& error)
{
    if (!snapshotDir_.empty()) {
        struct stat st;
        // True only when this run made the folder, so Finish leaves one that stood before alone.
        madeSnapshotDir_ = mkdir(snapshotDir_.c_str(), 0755) == 0;
        if (!madeSnapshotDir_ && errno != EEXIST) {
            error = "cannot make the folder " + snapshotDir_ + ": " + std::strerror(errno);
            return false;
        }
        // EEXIST also comes for a plain file of that name; only stat tells the two apart.
        if (stat(snapshotDir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = snapshotDir_ + " is not a folder";
            return false;
        }
    }
    if (!recordFile_.empty()) {
        recorder_ = GifRecorder::Open(recordFile_, desktop_.width, desktop_.height, error, CaughtSignals::Pending);
        if (!recorder_)
            return false;
    }
    return true;
}

std::optional<Spot> HeadlessBackend::Pointer() { return Spot{desktop_.width / 2, desktop_.height / 2}; }

void HeadlessBackend::Sleep(int64_t untilUs)
{
    // A time already past leaves the clock where it stands, so it never runs backwards.
    nowUs_ = std::max(nowUs_, untilUs);
    if (recorder_)
        recorder_->Advance(*ActiveDisplay(), nowUs_);
}

void HeadlessBackend::Touch(const RECT&)
{
    if (recorder_)
        recorder_->Touched();
}

bool HeadlessBackend::PictureDone(uint64_t count, std::string& error)
{
    if (snapshotDir_.empty())
        return true;
    char name[32];
    // Count 7 gives /cycle-0007.png; a 20-digit count still fits, its 31 characters and the
    // terminator filling the buffer exactly.
    std::snprintf(name, sizeof name, "/cycle-%04llu.png", static_cast<unsigned long long>(count));
    return WritePng(*ActiveDisplay(), snapshotDir_ + name, error);
}

void HeadlessBackend::Stopping()
{
    if (recorder_)
        recorder_->Stop();
}

int HeadlessBackend::MessageBox(const std::string& text, const std::string& caption, unsigned style)
{
    // The About box is the program's answer, the rest are complaints.
    if (std::string failure = WriteBoxLine(caption, text, style == MB_OK); !failure.empty())
        failure_ = std::move(failure);
    return IDOK;
}

void HeadlessBackend::Aborting()
{
    if (recorder_)
        recorder_->Abandon();
}

bool HeadlessBackend::Finish(bool failed, std::string& error)
{
    // A run that wrote no picture (it failed, or was ended before the first)
    // leaves no folder of its making: rmdir takes only an empty one.
    if (madeSnapshotDir_)
        rmdir(snapshotDir_.c_str());
    if (!recorder_)
        return true;
    // One more frame step passes before the recording closes, so the recorder is handed the final
    // display at a later time.
    Sleep(nowUs_ + GifRecorder::kFrameStepUs);
    bool kept = true;
    if (failed || !recorder_->Drawn()) // a failure, or a start that was refused
        recorder_->Abandon();
    else
        kept = recorder_->Close(error);
    recorder_.reset();
    return kept;
}

} // namespace platform::host
