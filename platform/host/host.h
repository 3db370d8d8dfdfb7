// The host: the program's one life cycle on any back end. Start-up (the
// display, the system, the cursor, signals, the lock), the run of WinMain,
// pacing the program's drawing by the display cost model, presenting frames
// on the refresh grid, the picture count, and the finish with every
// clean-up path. The back end supplies only its clock, screen, input,
// frames and message box.
#pragma once

#include "platform/host/backend.h"
#include "platform/host/cost.h"
#include "platform/host/options.h"
#include "platform/host/program.h"
#include "platform/host/trace.h"
#include "platform/resources.h"
#include "platform/system.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::host {

class CaughtSignals;

class Host : public System {
public:
    Host(Options options, std::unique_ptr<Backend> backend);
    ~Host() override;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The back end the options pick from the table; nothing, with a reason,
    // when none runs with them.
    static std::unique_ptr<Backend> Pick(const Options& options, std::string& error);
    // The row of the table that Pick makes its back end from.
    static const BackendRow* PickRow(const Options& options, std::string& error);

    // Runs the program (its resources installed) to its end. Returns its
    // exit code; a failure of the host's own returns 2 with a one-line reason.
    int Run(std::string& error);
    // Run's parts: the host ready, and the host done with the program's
    // result (its own failure first). Tests drive the program between them.
    bool Start(std::string& error);
    int Finish(int result, std::string& error);

    // How many times the program waited for its timer after drawing: for
    // the saver, how many quotations it showed.
    uint64_t Pictures() const { return pictures_.Count(); }
    HINSTANCE Instance() const { return kProgramInstance; }
    // The previous copy's instance when one runs (the single-copy rule).
    HINSTANCE PreviousInstance() const { return previous_; }
    // Called whenever the program waits, after the host has done its own
    // work there (tests look at the program's state then).
    void SetIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }
    Backend& Screen() { return *backend_; }

    uint32_t Now() override;
    void Wait(std::optional<uint32_t> deadline) override;
    int MessageBox(const char* text, const char* caption, unsigned style) override;
    void Aborting() override;
    void Failed(const std::string& reason) override { Fail(reason); }
    void WindowMade() override;
    void WindowEnding() override;

private:
    // The display was written inside `r`, or its pixels there moved by
    // (dx, dy).
    void Written(const RECT& r, int dx, int dy);
    // The program is about to read the screen or the clock: the time its
    // writes cost is paid first (all of it, or what falls before the next
    // frame), so that a frame never falls between two writes that follow
    // each other (the halves of a sprite's move).
    enum class Debt { All, UpToTheNextFrame };
    void Settle(Debt debt);
    // Sleeps until `untilUs`, presenting frames as they fall due; returns
    // early when input waits for the program or a close is on its way.
    void SleepUntil(int64_t untilUs);
    // One sleep of the back end's, and how late it woke.
    void SleepOn(int64_t untilUs);
    // Takes what the back end has; true when input waits for the program or
    // a close is on its way.
    bool Pump();
    void Handle(const Event& event);
    // The pointer at a real pixel; true when the cursor stands off the spot
    // where it stood at the start (the move ends the saver).
    bool MoveMouse(int realX, int realY);
    void PresentIfDue();
    // Microseconds until the next frame is due, 0 when one is; -1 when there
    // is nothing to present.
    int64_t UntilFrame();
    void Close();
    void Fail(const std::string& reason);
    // Reads where the last show of these quotations stopped; keeps where
    // this one did.
    void LoadShow();
    void KeepShow();

    Options options_;
    std::unique_ptr<Backend> backend_;
    CostModel cost_;
    PictureCount pictures_;
    int64_t startUs_ = 0;
    int64_t paceUs_ = 0;        // when the display has done every write so far
    int64_t lateUs_ = 0;        // how late the last sleep ended, up to a frame
    int64_t firstFrameUs_ = -1; // the refresh grid's origin
    int64_t nextFrameUs_ = 0;   // the grid point from which the next frame may go
    bool hurry_ = false;        // the end is coming: draw at full speed until the program looks
    bool ending_ = false;       // input that ends the program has come (a key, a move off the cursor's spot)
    bool closing_ = false;
    bool closeAsked_ = false;
    bool started_ = false;
    bool settling_ = false;
    int cursorShown_ = -1;
    std::optional<Spot> pointerStart_; // the real pointer at the start, or at its first report
    bool pointerLeft_ = false;         // it has gone further than a tremble from there
    int mouseX_ = 0, mouseY_ = 0;
    int cursorX_ = 0, cursorY_ = 0; // the cursor's spot at the start
    int offsetX_ = 0, offsetY_ = 0; // from the real pointer's emulated pixel to the cursor
    std::vector<Event> events_;
    std::unique_ptr<CaughtSignals> signals_;
    std::unique_ptr<HostTrace> trace_; // DOVRELIN_TRACE
    HINSTANCE previous_ = nullptr;
    std::function<void()> idleHook_;
    bool continueShow_ = false; // the show goes on where the last stopped
    bool windowMade_ = false;
    uint64_t showKey_ = 0;               // the quotation file's
    std::optional<ShowPlace> resumeAt_;  // where the last show stopped
    std::optional<ShowPlace> stoppedAt_; // where this one did
    bool keepFailed_ = false;            // keeping it failed once, and was said
    std::string error_;
    bool complained_ = false; // a stop box was shown
};

} // namespace platform::host
