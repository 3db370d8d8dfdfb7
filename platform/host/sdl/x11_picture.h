// The live picture on an X11 window without SDL's window surface: the
// desktop is converted at one real pixel to an emulated one, sent to a
// pixmap of the desktop's size (a small frame through the socket, a large
// one from shared memory), and the X server scales each changed rectangle
// onto the window by the placement's whole factor (RENDER, nearest pixel),
// or, small at x1 and x2, the program does; a scroll is a copy within the
// pixmap and, while all of the window is seen, one within the window of
// the pixels it changes, which costs the server less than scaling them
// again. The program then holds the
// desktop's pixels, not the screen's (4 MB rather than 33 MB at 3840 x 2160),
// a frame sends a sixteenth of the pixels at x4, nothing comes back from the
// server for a frame (but one NoExpose after anything else was heard, which
// spares Xlib a read of the connection at every flush), and only a large
// frame that follows another before the server has read it waits. Internal
// to the host.
#pragma once

#include "platform/display.h"
#include "platform/host/placement.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::host {

class Frame;
struct Moved;
class RequestTrace;

class X11Picture {
public:
    // Nothing when the window is not an X11 one on this machine, the
    // placement is not a whole factor, or the server lacks MIT-SHM or RENDER
    // or a 32-bit image for the window's visual.
    static std::unique_ptr<X11Picture> Make(SDL_Window* window, Extent screen, const Placement& placement);
    ~X11Picture();
    X11Picture(const X11Picture&) = delete;
    X11Picture& operator=(const X11Picture&) = delete;

    // The display was written inside `r` (desktop pixels).
    void Touch(const RECT& r);
    // The display's pixels inside `area` moved by (dx, dy).
    void Scroll(const RECT& area, int dx, int dy);
    // The whole window must be drawn again (an expose).
    void TouchAll();
    // Looks at one of SDL's system events: the window's being seen whole,
    // which lets a scroll be copied within it.
    void See(const SDL_Event& event);
    bool Pending(const Display& display) const;
    void Present(const Display& display);
    // The picture on the window, whose errors are the window's.
    unsigned long Target() const;
    // Nothing more is to be freed on the server: the window is gone, and
    // the picture on it with it (`settle`: the errors of the requests still
    // on their way are taken now, while they are known as the window's), or
    // the program ends on a signal and the server is not to be asked. Only
    // this process's own parts are let go.
    void Forget(bool settle);

private:
    struct Server;
    X11Picture(std::unique_ptr<Server> server, Extent screen, const Placement& placement);
    void PresentSmall(const std::vector<ScreenRect>& filled, const std::vector<uint32_t>& colours,
                      const std::vector<ScreenRect>& sent);
    void PresentLarge(const std::vector<Moved>& moves, const std::vector<ScreenRect>& filled,
                      const std::vector<uint32_t>& colours, const std::vector<ScreenRect>& sent, long long area);

    std::unique_ptr<Server> server_;
    std::unique_ptr<Frame> frame_;
    std::unique_ptr<RequestTrace> trace_; // for the benchmark's replay
    Extent screen_;
    Placement placement_;
    int factor_;
    bool all_ = true; // what lies around the view is to be drawn
};

} // namespace platform::host
