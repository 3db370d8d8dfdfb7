// What the desktop itself says on the session bus: that its own screen saver
// or lock is active (the saver gives way), that a screen saver daemon of its
// own runs (the watcher gives way), and, on GNOME, that the session manager
// holds idleness off for a program (IsInhibited with flag 8).
#pragma once

#include "idle/session.h"

#include <string>
#include <systemd/sd-bus.h>
#include <vector>

namespace idle {

class Desktop {
public:
    Desktop(sd_bus* bus, Reports& reports);
    ~Desktop();

private:
    struct Blanker {
        Desktop* desktop;
        std::string name; // the service's well-known name
        bool active = false;
        sd_bus_slot* changed = nullptr;
        sd_bus_slot* asked = nullptr;
    };

    struct Daemon {
        Desktop* desktop = nullptr;
        const char* what = nullptr; // as the watcher names it
        sd_bus_slot* owner = nullptr;
        sd_bus_slot* asked = nullptr;
    };

    static int OnDaemonOwner(sd_bus_message* m, void* daemon, sd_bus_error* error);
    static int OnDaemonAsked(sd_bus_message* m, void* daemon, sd_bus_error* error);
    static int OnActiveChanged(sd_bus_message* m, void* blanker, sd_bus_error* error);
    static int OnGetActive(sd_bus_message* m, void* blanker, sd_bus_error* error);
    static int OnInhibitors(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnIsInhibited(sd_bus_message* m, void* self, sd_bus_error* error);
    void Blanked(Blanker& blanker, bool active);
    void AskSessionManager();

    sd_bus* bus_;
    Reports& reports_;
    std::vector<Blanker> blankers_;
    sd_bus_slot* inhibitorAdded_ = nullptr;
    sd_bus_slot* inhibitorRemoved_ = nullptr;
    sd_bus_slot* asked_ = nullptr;
    Daemon daemons_[2];
};

} // namespace idle
