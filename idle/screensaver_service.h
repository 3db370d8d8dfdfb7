// org.freedesktop.ScreenSaver on the session bus, where no other program
// offers it: video players and presentations call Inhibit to hold the saver
// off, and UnInhibit, or leave the bus, to let it come again.
#pragma once

#include "idle/session.h"

#include <map>
#include <memory>
#include <systemd/sd-bus.h>

namespace idle {

class ScreenSaverService {
public:
    // Offers the service if the name is free; Offered() says whether it is.
    ScreenSaverService(sd_bus* bus, Reports& reports);
    ~ScreenSaverService();

    bool Offered() const { return offered_; }
    // The saver started or ended: ActiveChanged, for the programs that listen.
    void Running(bool running);

private:
    struct Inhibitor {
        ScreenSaverService* service;
        uint32_t cookie;
        sd_bus_track* track; // the caller, while it is on the bus
    };

    static int Inhibit(sd_bus_message* m, void* self, sd_bus_error* error);
    static int UnInhibit(sd_bus_message* m, void* self, sd_bus_error* error);
    static int GetActive(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnCallerLeft(sd_bus_track* track, void* inhibitor);
    static int OnNameLost(sd_bus_message* m, void* self, sd_bus_error* error);
    void Release(uint32_t cookie);

    sd_bus* bus_;
    Reports& reports_;
    bool offered_ = false;
    uint32_t nextCookie_ = 1;
    std::map<uint32_t, std::unique_ptr<Inhibitor>> inhibitors_;
    sd_bus_slot* objects_[2] = {};
    sd_bus_slot* lost_ = nullptr;
};

} // namespace idle
