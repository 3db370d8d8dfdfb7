/*
 * Keeps the two bus-bound objects, service_ and desktop_, alive exactly as long as there is a
 * working connection. Offer builds them on a bus; a disconnect signal schedules TakeDown, which
 * destroys them and either reports the session gone or starts Retry. The retry timer opens a new
 * connection, tests it with a call and hands it to Offer, or waits longer. Everything runs from
 * callbacks of the one event loop, which must outlive this object.
 */
#include "idle/bus_services.h"

#include <algorithm>
#include <cstdio>

namespace idle {
namespace {

// How soon a lost bus is looked for again, doubling up to the longest.
constexpr uint64_t kFirstRetryUsec = 250000;
constexpr uint64_t kLongestRetryUsec = 8000000;

} // namespace

BusServices::BusServices(sd_event* loop, sd_bus* bus, Session& session, bool lasting)
    : loop_(loop), session_(session), lasting_(lasting)
{
    if (bus)
        Offer(bus);
    else {
        std::fprintf(stderr, "dovrelin-idle: no session bus: no program can hold the saver off until there is one\n");
        Retry();
    }
}

// Both objects were built on bus_, so they go first and the reference to it last. The sd unref
// calls accept null, which covers a destruction while no bus is there.
BusServices::~BusServices()
{
    service_.reset();
    desktop_.reset();
    sd_bus_slot_unref(disconnected_);
    sd_event_source_unref(takeDown_);
    sd_event_source_unref(retry_);
    sd_bus_unref(bus_);
}

void BusServices::Running(bool running)
{
    if (service_)
        service_->Running(running);
}

// Takes a reference of its own, so the caller still has to drop its one. Clearing the delay makes
// the next loss start again at the shortest wait.
void BusServices::Offer(sd_bus* bus)
{
    bus_ = sd_bus_ref(bus);
    retryUsec_ = 0;
    sd_bus_match_signal(bus_, &disconnected_, "org.freedesktop.DBus.Local", nullptr, "org.freedesktop.DBus.Local",
                        "Disconnected", OnDisconnected, this);
    service_ = std::make_unique<ScreenSaverService>(bus_, session_);
    desktop_ = std::make_unique<Desktop>(bus_, session_);
}

int BusServices::OnDisconnected(sd_bus_message*, void* self, sd_bus_error*)
{
    // The bus is still in use by the call that brought this: it is let go
    // from the loop.
    BusServices& b = *static_cast<BusServices*>(self);
    // One pending take-down is enough; a second would overwrite the pointer to the first.
    if (!b.takeDown_)
        sd_event_add_defer(b.loop_, &b.takeDown_, OnTakeDown, self);
    return 0;
}

int BusServices::OnTakeDown(sd_event_source*, void* self)
{
    BusServices& b = *static_cast<BusServices*>(self);
    // A deferred source fires once; clearing the pointer lets a later disconnect add a new one.
    b.takeDown_ = sd_event_source_unref(b.takeDown_);
    b.TakeDown();
    return 0;
}

void BusServices::TakeDown()
{
    service_.reset();
    desktop_.reset();
    disconnected_ = sd_bus_slot_unref(disconnected_);
    bus_ = sd_bus_flush_close_unref(bus_);
    if (!lasting_) {
        session_.Gone("the session bus went away");
        return;
    }
    // Whatever was held through the bus went with it.
    for (const Hold hold : {Hold::ServiceInhibit, Hold::SessionInhibit, Hold::DesktopBlank})
        session_.Set(hold, false);
    std::fprintf(stderr, "dovrelin-idle: the session bus went away: waiting for it to come back\n");
    Retry();
}

void BusServices::Retry()
{
    // Zero means no attempt since the last good bus. The waits run 0.25, 0.5, 1, 2, 4 and 8
    // seconds, then stay at 8.
    retryUsec_ = retryUsec_ ? std::min(retryUsec_ * 2, kLongestRetryUsec) : kFirstRetryUsec;
    if (!retry_)
        sd_event_add_time_relative(loop_, &retry_, CLOCK_MONOTONIC, retryUsec_, 0, OnRetry, this);
    else {
        // The timer switches itself off after firing, so a new time alone would not start it
        // again.
        sd_event_source_set_time_relative(retry_, retryUsec_);
        sd_event_source_set_enabled(retry_, SD_EVENT_ONESHOT);
    }
}

int BusServices::OnRetry(sd_event_source*, uint64_t, void* self)
{
    BusServices& b = *static_cast<BusServices*>(self);
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) >= 0 && sd_bus_attach_event(bus, b.loop_, SD_EVENT_PRIORITY_NORMAL) >= 0) {
        // The connection is made in the background: it counts once the bus answers.
        sd_bus_message* reply = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                         "GetId", &error, &reply, "");
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        if (r >= 0) {
            b.Offer(bus);
            sd_bus_unref(bus);
            std::fprintf(stderr, "dovrelin-idle: the session bus is back\n");
            return 0;
        }
    }
    // Reached from each failed step; bus is still null if opening failed, which this call accepts.
    sd_bus_flush_close_unref(bus);
    b.Retry();
    return 0;
}

} // namespace idle
