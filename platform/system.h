// What the platform needs from its host: the process's one clock, a way to
// wait for time or input, and notice of idle moments. The host installs one;
// without one, time stands still and waiting returns at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class System {
public:
    virtual ~System() = default;
    // Milliseconds since the host started.
    virtual uint32_t Now() = 0;
    // Called when the program has nothing to do: returns once input may have
    // arrived or, at the latest, at the deadline (no deadline: until input).
    virtual void Wait(std::optional<uint32_t> deadline) = 0;
    // Shows a message box and returns the button chosen.
    virtual int MessageBox(const char* text, const char* caption, unsigned style) = 0;
    // The program is about to end at once, without its own clean-up (a
    // failed check): the host takes away what it was making.
    virtual void Aborting() {}
    // The platform cannot do what the program needs (a face no font on the
    // system draws): the program cannot show what it should, and ends.
    virtual void Failed(const std::string&) {}
    // The program's window was made (its creation message handled), and is
    // about to be destroyed (before its destruction message): the program's
    // start and end, where the host puts its show and takes it back.
    virtual void WindowMade() {}
    virtual void WindowEnding() {}
};

// Ticks wrap after 2^32 ms (49.7 days), as Windows' did, so a tick is
// compared with another by their difference: how many milliseconds from
// `now` until `tick`, negative once it has passed.
inline int32_t TicksUntil(uint32_t tick, uint32_t now) { return int32_t(tick - now); }

void InstallSystem(System* system);
System* ActiveSystem();
// Tells the host, if there is one, that the platform failed the program.
void ReportFailure(const std::string& reason);

} // namespace platform
