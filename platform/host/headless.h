// The headless host: the emulated display in memory, on a virtual clock
// that jumps when the program waits and advances by what the display model
// charges for each write to the screen. A run is deterministic and as fast
// as the CPU allows.
#pragma once

#include "platform/host/cost.h"
#include "platform/host/gif.h"
#include "platform/host/options.h"
#include "platform/host/program.h"
#include "platform/system.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::host {

class CaughtSignals;

class HeadlessHost : public System {
public:
    explicit HeadlessHost(Options options);
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Runs the program (its resources installed) to its end. Returns its exit
    // code; a failure of the host's own returns 2 with a one-line reason.
    int Run(std::string& error);
    // Run's parts: the host ready (display, clock, input), and the host done
    // with the program's result (its own failure first). Tests drive the
    // program between them.
    bool Start(std::string& error);
    int Finish(int result, std::string& error);
    // How many times the program waited for its timer after drawing: for
    // the saver, how many quotations it showed. --cycles and --snapshot
    // count these.
    uint64_t Pictures() const { return pictures_.Count(); }
    // The program's instance handle, and the previous copy's when one runs.
    HINSTANCE Instance() const;
    HINSTANCE PreviousInstance() const { return previous_; }
    // Called whenever the program waits, after the host has done its own
    // work there (tests look at the program's state then).
    void SetIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }

    // Where the virtual clock starts, in milliseconds (0 unless set before
    // Start): a test starts it just short of the tick's wrap.
    void StartClockAt(uint64_t ms) { nowUs_ = int64_t(ms) * 1000; }

    uint32_t Now() override;
    void Wait(std::optional<uint32_t> deadline) override;
    int MessageBox(const char* text, const char* caption, unsigned style) override;
    void Aborting() override;

private:
    void Written(const RECT& r);
    void AdvanceTo(int64_t us);
    void Fail(const std::string& reason);
    void CloseForSignal();

    Options options_;
    CostModel cost_;
    int64_t nowUs_ = 0;
    PictureCount pictures_;
    bool closing_ = false;
    std::string error_;
    std::unique_ptr<GifRecorder> recorder_;
    std::function<void()> idleHook_;
    HINSTANCE previous_ = nullptr;
    std::unique_ptr<CaughtSignals> signals_;
};

} // namespace platform::host
