// Asks the session to lock: logind's LockSession on the system bus, which
// logind passes on as the session's Lock signal to the desktop's own locker
// (GNOME, KDE, xss-lock, swayidle's lock hook).
#pragma once

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

namespace idle {

class Locker {
public:
    explicit Locker(sd_event* loop) : loop_(loop) {}
    ~Locker();

    // Asks once, from the loop; what goes wrong is said in one line.
    void Lock();

private:
    static int OnReply(sd_bus_message* m, void* self, sd_bus_error* error);

    sd_event* loop_;
    sd_bus* bus_ = nullptr; // the system bus, from the first lock on
    sd_bus_slot* pending_ = nullptr;
};

} // namespace idle
