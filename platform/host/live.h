// The live host: the emulated display on a real screen through SDL2, in
// real time. The display cost model paces the program's drawing, frames
// are presented when the screen changed and at most once a refresh, and
// waiting sleeps in the event wait, costing nothing.
#pragma once

#include "platform/host/cost.h"
#include "platform/host/options.h"
#include "platform/host/placement.h"
#include "platform/host/program.h"
#include "platform/system.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::host {

class CaughtSignals;
class Frame;
class X11Target;

class LiveHost : public System {
public:
    explicit LiveHost(Options options);
    ~LiveHost() override;
    LiveHost(const LiveHost&) = delete;
    LiveHost& operator=(const LiveHost&) = delete;

    // Whether a display can be reached at all.
    static bool DisplayReachable(const Options& options);
    // Runs the program (its resources installed) to its end. Returns its exit
    // code; a failure of the host's own returns 2 with a one-line reason.
    int Run(std::string& error);

    uint32_t Now() override;
    void Wait(std::optional<uint32_t> deadline) override;
    int MessageBox(const char* text, const char* caption, unsigned style) override;

private:
    bool Start(std::string& error);
    int Finish(int result, std::string& error);
    bool Place(std::string& error);
    bool Open(std::string& error);
    void Written(const RECT& r);
    // Takes what SDL has (input, window events); true when input waits for
    // the program or a request to close is on its way.
    bool Pump();
    void Handle(const SDL_Event& event);
    void MoveMouse(int realX, int realY);
    // Microseconds until a frame is due, 0 when one is; -1 when there is
    // nothing to present.
    int64_t UntilFrame() const;
    // Presents what changed, if a frame is due.
    void Present();
    // Sleeps until `untilUs`, or until input or a close request comes,
    // presenting frames as they fall due.
    void SleepUntil(int64_t untilUs);
    // Sleeps in poll() on the display's events and the signal pipe.
    void WaitForEvents(int64_t timeoutUs);
    int64_t NowUs() const;
    void Close();

    Options options_;
    CostModel cost_;
    PictureCount pictures_;
    int64_t startUs_ = 0;
    int64_t paceUs_ = 0;
    int64_t presentedUs_ = -1000000;
    int64_t frameUs_ = 16667;
    bool hurry_ = false;
    bool closing_ = false;
    bool sdl_ = false;
    int cursorShown_ = -1;
    bool pointerKnown_ = true;
    int mouseX_ = 0, mouseY_ = 0;
    int offsetX_ = 0, offsetY_ = 0; // real pointer to emulated cursor, where no start position was told
    int eventFd_ = -1;
    Extent screen_;
    Placement placement_;
    int displayIndex_ = 0;
    SDL_Rect bounds_{};
    SDL_Window* window_ = nullptr;
    SDL_Surface* canvas_ = nullptr; // 32-bit pixels when the window's are not
    std::unique_ptr<Frame> frame_;
    std::unique_ptr<X11Target> target_;
    std::unique_ptr<CaughtSignals> signals_;
    HINSTANCE previous_ = nullptr;
    std::string error_;
};

} // namespace platform::host
