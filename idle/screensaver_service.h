// org.freedesktop.ScreenSaver on the session bus, where no other program
// offers it: video players and presentations call Inhibit to hold the saver
// off, and UnInhibit, or leave the bus, to let it come again. Any program on
// the bus may call it, so each caller is tracked once, holds a bounded
// number of inhibits, and can lift only its own.
#pragma once

#include "idle/session.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <systemd/sd-bus.h>

namespace idle {

class ScreenSaverService {
public:
    // How many inhibits one connection may hold at once; more is an error.
    static constexpr size_t kInhibitsPerClient = 64;

    // Offers the service if the name is free; Offered() says whether it is.
    ScreenSaverService(sd_bus* bus, Reports& reports);
    ~ScreenSaverService();

    bool Offered() const { return offered_; }
    // The saver started or ended: ActiveChanged, for the programs that listen.
    void Running(bool running);

private:
    struct Client {
        ScreenSaverService* service;
        std::string name;        // its unique name on the bus
        sd_bus_track* track;     // while it is on the bus
        std::set<uint32_t> held; // its cookies
    };

    static int Inhibit(sd_bus_message* m, void* self, sd_bus_error* error);
    static int UnInhibit(sd_bus_message* m, void* self, sd_bus_error* error);
    static int GetActive(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnClientLeft(sd_bus_track* track, void* client);
    static int OnNameLost(sd_bus_message* m, void* self, sd_bus_error* error);
    uint32_t NewCookie() const;
    void Forget(Client& client);
    void Changed(bool wasHeld);

    sd_bus* bus_;
    Reports& reports_;
    bool offered_ = false;
    std::map<std::string, std::unique_ptr<Client>> clients_; // by unique name
    std::map<uint32_t, Client*> cookies_;
    sd_bus_slot* objects_[2] = {};
    sd_bus_slot* lost_ = nullptr;
};

} // namespace idle
