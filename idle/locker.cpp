/*
 * Sends logind a lock request over a system bus connection that is opened at the first lock,
 * served by the event loop and kept for later locks. Failures go to standard error; the caller
 * learns nothing of them.
 */
#include "idle/locker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace idle {

Locker::~Locker()
{
    sd_bus_slot_unref(pending_);
    sd_bus_flush_close_unref(bus_);
}

void Locker::Lock()
{
    // A connection that has closed since the last lock is dropped here, so that the block below
    // opens a new one.
    if (bus_ && sd_bus_is_open(bus_) <= 0)
        bus_ = sd_bus_flush_close_unref(bus_);
    int r = 0;
    if (!bus_) {
        r = sd_bus_open_system(&bus_);
        if (r >= 0)
            r = sd_bus_attach_event(bus_, loop_, SD_EVENT_PRIORITY_NORMAL);
        if (r < 0) {
            bus_ = sd_bus_unref(bus_);
            std::fprintf(stderr, "dovrelin-idle: cannot lock the session: no system bus (%s)\n", std::strerror(-r));
            return;
        }
    }
    // The session the watcher was started in; a watcher outside one (a
    // user unit) has logind take the user's graphical session.
    const char* id = std::getenv("XDG_SESSION_ID");
    // Cancels the wait for an earlier reply, whose outcome is then not reported.
    pending_ = sd_bus_slot_unref(pending_);
    // An empty XDG_SESSION_ID is treated like a missing one.
    r = sd_bus_call_method_async(bus_, &pending_, "org.freedesktop.login1", "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager", "LockSession", OnReply, this, "s",
                                 id && *id ? id : "auto");
    if (r < 0)
        std::fprintf(stderr, "dovrelin-idle: cannot lock the session: %s\n", std::strerror(-r));
}

int Locker::OnReply(sd_bus_message* m, void* self, sd_bus_error*)
{
    Locker& l = *static_cast<Locker*>(self);
    l.pending_ = sd_bus_slot_unref(l.pending_);
    if (const sd_bus_error* e = sd_bus_message_get_error(m))
        std::fprintf(stderr, "dovrelin-idle: logind did not lock the session: %s\n", e->message ? e->message : e->name);
    return 0;
}

} // namespace idle
