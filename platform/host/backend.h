// What a back end of the host supplies: its clock, the screen it draws on
// and the user's input there, how it presents a frame, and its message box.
// Everything else of the program's life (the start-up order, the lock,
// signals, pacing, the picture count, the finish and every clean-up path)
// is the host's, written once for every back end.
//
// The contract, call by call, is written beside each call below. In short:
// - The order: Open, then Scope and Pointer once; then, while the program
//   runs, Touch for each write to the display, Pump and Sleep whenever the
//   host waits, Pending/Present when a frame falls due on the grid of
//   FrameUs, PictureDone when the program waits after drawing; then Finish
//   once, on every path but Aborting. Where is asked at the start and again
//   for each pointer event, so a back end that places the desktop anew (a
//   window resized) answers with the new placement.
// - A virtual clock (Virtual) moves only in Sleep, which never waits for
//   anything real, so that a run is the same every time. The host asks
//   Pending there too; a virtual back end says false and takes what it
//   shows (a recording's frames) in Sleep, where the clock passes each step.
// - Standard output is the back end's once it is made (the host writes to
//   it only for --help and --version, before): a back end that streams its
//   pictures writes them there, and its message box then says everything
//   on standard error; another's box without a screen may answer on
//   standard output (WriteBoxLine). Standard error carries the host's
//   one-line failures.
// - A real clock's Sleep waits without using the processor until its time,
//   an event, or a signal: CaughtSignals::WakeFd() becomes readable when one
//   comes, so a back end that waits in poll() waits on it too.
// - The normal end of the program, exit code 0: a Close event handed over
//   by Pump (the user closed the window, the reader of a stream left: a
//   stream is written with WriteStream, to which a reader that left is a
//   normal end and no signal), or Gone (the window drawn into went). A
//   failure, exit code 2 with its one-line reason: TakeFailure, or false
//   from Open, PictureDone or Finish.
#pragma once

#include "platform/display.h"
#include "platform/host/event.h"
#include "platform/host/options.h"
#include "platform/host/placement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::host {

class Backend {
public:
    virtual ~Backend() = default;

    // Microseconds on the back end's clock.
    virtual int64_t NowUs() = 0;
    // A virtual clock moves only when the host sleeps on it, and never
    // waits for anything real: a run is the same every time.
    virtual bool Virtual() const { return false; }

    // Opens what the program is shown on. False with a one-line reason.
    virtual bool Open(std::string& error) = 0;
    // Where the emulated desktop goes on the screen, once open.
    virtual Placement Where() const = 0;
    // What the copy draws on, as a name for the single-copy rule's scope;
    // empty for the user's one folder.
    virtual std::string Scope() const { return {}; }
    // Whether the copy shows the saver on a screen, where one copy at a time
    // runs; one that does not (headless) runs beside any other.
    virtual bool OnScreen() const { return true; }
    // Where the pointer stands at the start, when the back end can tell.
    virtual std::optional<Spot> Pointer() { return std::nullopt; }
    // Whether the user's keys and mouse reach the program (not when another
    // program owns the window drawn into, nor headless).
    virtual bool TakesInput() const { return true; }
    // Whether a show here goes on, by default, where the last one stopped:
    // yes on a screen of the user's; not on a virtual clock, whose runs stay
    // the same every time, nor in a preview.
    virtual bool ContinuesShow() const { return !Virtual(); }
    // Whether the program may be ended without a word (a page closed, a
    // browser's saver taken down): the show's place is then kept after each
    // picture too, not only at the end.
    virtual bool EndsUnannounced() const { return false; }
    virtual void ShowCursor(bool) {}
    // The screen's refresh interval: frames are presented on this grid.
    virtual int64_t FrameUs() const { return 16667; }

    // Hands over what came since the last call.
    virtual void Pump(std::vector<Event>& events) = 0;
    // Sleeps until `untilUs` (-1: without end), waking early for an event
    // or a signal. A virtual clock jumps there.
    virtual void Sleep(int64_t untilUs) = 0;
    // Whether what the program drew on is gone (its window destroyed).
    virtual bool Gone() const { return false; }
    // A failure of the back end's own since the last call (a window that
    // could not be made): the host ends the program with it. Empty if none.
    virtual std::string TakeFailure() { return {}; }

    // The display was written inside `r` (desktop pixels); since the
    // screen's size may change, the back end may also reopen itself here.
    virtual void Touch(const RECT& r) = 0;
    // The display's pixels inside `area` moved by (dx, dy) (a scroll); a back
    // end that can move what it shows says so, else it is a write.
    virtual void Scrolled(const RECT& area, int, int) { Touch(area); }
    // Whether presenting a frame would change the screen.
    virtual bool Pending(const Display&) const { return false; }
    virtual void Present(const Display&) {}

    // The program finished picture `count` and waits (a quotation shown).
    virtual bool PictureDone(uint64_t, std::string&) { return true; }
    // Something is ending the program: what takes time stops at once.
    virtual void Stopping() {}
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
    // The program ends at once without its own clean-up (a failed check).
    virtual void Aborting() {}
    // The program's end: keeps what it made, or with `failed` throws it away.
    virtual bool Finish(bool, std::string&) { return true; }
};

// A row of the back-end table. The row that --backend names is made; else
// the first whose `Asked` says yes for the options; else the first row that
// has no `Asked`, the build's own screen. A row that the options ask for
// cannot be passed over for another: its options would be lost.
struct BackendRow {
    const char* name; // as --backend takes it
    // Whether the options ask for this back end (--record asks for the
    // headless one); null for a back end made only when named, or as the
    // build's default.
    bool (*Asked)(const Options& options);
    std::unique_ptr<Backend> (*Make)(const Options& options);
    // Whether it can reach a screen (--probe-display); null for one that
    // needs none.
    bool (*Reachable)(const Options& options);
};

// The rows this build has, in the order they are tried.
const std::vector<BackendRow>& Backends();

} // namespace platform::host
