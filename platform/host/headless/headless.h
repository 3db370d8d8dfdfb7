// The headless back end: the emulated display in memory, on a virtual clock
// that jumps when the host sleeps. A run is deterministic and as fast as the
// CPU allows; its pictures go to PNG snapshots and GIF recordings.
#pragma once

#include "platform/host/backend.h"
#include "platform/host/host.h"
#include "platform/host/images/gif.h"

#include <memory>
#include <utility>

namespace platform::host {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(const Options& options);

    // Where the virtual clock starts, in milliseconds: a test starts it just
    // short of the tick's wrap.
    void StartClockAt(uint64_t ms) { nowUs_ = int64_t(ms) * 1000; }

    int64_t NowUs() override { return nowUs_; }
    bool Virtual() const override { return true; }
    bool OnScreen() const override { return false; }
    bool Open(std::string& error) override;
    Placement Where() const override { return Placement{desktop_, ScreenRect{0, 0, desktop_.width, desktop_.height}}; }
    std::optional<Spot> Pointer() override;
    bool TakesInput() const override { return false; }
    void Pump(std::vector<Event>&) override {}
    void Sleep(int64_t untilUs) override;
    std::string TakeFailure() override { return std::exchange(failure_, {}); }
    void Touch(const RECT&) override;
    bool PictureDone(uint64_t count, std::string& error) override;
    void Stopping() override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
    void Aborting() override;
    bool Finish(bool failed, std::string& error) override;

private:
    Extent desktop_;
    std::string snapshotDir_;
    bool madeSnapshotDir_ = false;
    std::string recordFile_;
    int64_t nowUs_ = 0;
    std::unique_ptr<GifRecorder> recorder_;
    std::string failure_;
};

// The host on the headless back end, for tests and tools that drive it.
class HeadlessHost : public Host {
public:
    explicit HeadlessHost(const Options& options) : HeadlessHost(options, std::make_unique<HeadlessBackend>(options)) {}
    void StartClockAt(uint64_t ms) { backend_->StartClockAt(ms); }

private:
    HeadlessHost(const Options& options, std::unique_ptr<HeadlessBackend> backend)
        : Host(options, std::move(backend)), backend_(static_cast<HeadlessBackend*>(&Screen()))
    {
    }
    HeadlessBackend* backend_;
};

} // namespace platform::host
