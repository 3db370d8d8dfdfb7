// What the watcher offers and hears on the session bus: the ScreenSaver
// service and the desktop's own reports. When the bus goes away they go with
// it, their holds are let go, and both come back once a bus is there again.
#pragma once

#include "idle/desktop.h"
#include "idle/screensaver_service.h"
#include "idle/session.h"

#include <memory>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

namespace idle {

class BusServices {
public:
    // Starts on `bus` (which may be null: none yet). With `lasting` false the
    // session cannot outlive its bus (GNOME's idle monitor is on it), and its
    // loss ends the watcher.
    BusServices(sd_event* loop, sd_bus* bus, Session& session, bool lasting);
    ~BusServices();

    // The saver started or ended.
    void Running(bool running);

private:
    static int OnDisconnected(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnTakeDown(sd_event_source* source, void* self);
    static int OnRetry(sd_event_source* source, uint64_t usec, void* self);
    void Offer(sd_bus* bus);
    void TakeDown();
    void Retry();

    sd_event* loop_;
    Session& session_;
    bool lasting_;
    sd_bus* bus_ = nullptr;
    sd_bus_slot* disconnected_ = nullptr;
    sd_event_source* takeDown_ = nullptr;
    sd_event_source* retry_ = nullptr;
    uint64_t retryUsec_ = 0;
    std::unique_ptr<ScreenSaverService> service_;
    std::unique_ptr<Desktop> desktop_;
};

} // namespace idle
