// When the saver comes and when it goes: the watcher's rules, apart from
// the desktops that report to it and the process it starts, so that they
// can be tested alone.
#pragma once

namespace idle {

// What may hold the saver off. Inhibitors: programs that ask for the screen
// to stay as it is (a video, a presentation). Blankers: the desktop's own
// screen saver or lock, to which the saver gives way.
enum class Hold : unsigned {
    ServiceInhibit = 1 << 0, // an Inhibit held through our org.freedesktop.ScreenSaver
    SessionInhibit = 1 << 1, // GNOME's session manager: IsInhibited(8)
    ServerBlank = 1 << 2,    // the X server's own screen saver is on
    DesktopBlank = 1 << 3,   // a desktop screen saver or lock says it is active
};

class Watcher {
public:
    // What the caller is to do after an event.
    struct Actions {
        bool start = false;    // start the saver
        bool stop = false;     // end the saver
        bool armGrace = false; // (re)start the grace timer: one wait from now
        bool operator==(const Actions&) const = default;
    };

    // The session has been idle for the wait.
    Actions Idle();
    // Input, after Idle.
    Actions Active();
    // A hold was taken (on) or let go (off).
    Actions Set(Hold hold, bool on);
    // The saver's process ended (by itself or because it was told to).
    Actions SaverEnded();
    // One wait has passed since the last inhibitor let go.
    Actions GraceOver();

    bool Running() const { return running_; }

private:
    static constexpr unsigned kInhibitors = unsigned(Hold::ServiceInhibit) | unsigned(Hold::SessionInhibit);
    static constexpr unsigned kBlankers = unsigned(Hold::ServerBlank) | unsigned(Hold::DesktopBlank);

    // Starts or stops the saver as the state now says.
    Actions Settle(Actions actions);

    bool idle_ = false;     // idle for the wait, with no input since
    bool spent_ = false;    // this idle spell had its saver, or gave it to the desktop
    bool running_ = false;  // the saver's process runs
    bool stopping_ = false; // it was told to end
    bool grace_ = false;    // an inhibitor let go less than one wait ago
    unsigned holds_ = 0;
};

} // namespace idle
