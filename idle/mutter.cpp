// GNOME's idle monitor: Mutter offers org.gnome.Mutter.IdleMonitor on the
// session bus. An idle watch fires each time the idle time reaches the wait;
// a user-active watch, set once the session is idle, fires once on input.
#include "idle/sources.h"

#include "idle/display_name.h"

#include <cstdlib>

namespace idle {
namespace {

// Both the bus name and the interface name of the monitor.
constexpr const char* kName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";

// Turns the monitor's watches into Idle and Active reports. One idle watch lasts as long as the
// object, while a user-active watch is asked for anew after each idle report; the id in WatchFired
// tells which of them fired.
class Mutter final : public Source {
public:
    Mutter(sd_bus* bus, Reports& reports) : bus_(sd_bus_ref(bus)), reports_(reports) {}

    ~Mutter() override
    {
        // The slots and the event source carry this object's address, so they must be gone before
        // it is.
        sd_bus_slot_unref(fired_);
        sd_bus_slot_unref(gone_);
        sd_bus_slot_unref(pending_);
        sd_event_source_unref(start_);
        sd_bus_unref(bus_);
    }

    bool Start(unsigned waitMs, std::string& why)
    {
        // Runs before the event loop and waits for each answer. On false, why is set and the
        // object is of no further use; its destructor releases whatever was already set up.
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        uint64_t idleMs = 0;
        // Serves two ends: it shows whether the monitor answers at all, and gives the idle time
        // that is compared with the wait below.
        int r = sd_bus_call_method(bus_, kName, kPath, kName, "GetIdletime", &error, &reply, "");
        if (r >= 0)
            r = sd_bus_message_read(reply, "t", &idleMs);
        // Both are reset here because the second call uses them again.
        reply = sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        if (r < 0) {
            why = "GNOME's idle monitor (org.gnome.Mutter.IdleMonitor) is not on the session bus";
            return false;
        }
        // Subscribed before the idle watch is added, so that its first firing cannot be missed.
        // Signals that arrive during the blocking call are queued, and are handled only after
        // idleWatch_ is known.
        sd_bus_match_signal(bus_, &fired_, kName, kPath, kName, "WatchFired", OnFired, this);
        sd_bus_add_match(
            bus_, &gone_,
            "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
            "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.gnome.Mutter.IdleMonitor'",
            OnOwner, this);
        // The cast matters: "t" takes 64 bits from the variable arguments, and a plain unsigned
        // would be the wrong size.
        r = sd_bus_call_method(bus_, kName, kPath, kName, "AddIdleWatch", &error, &reply, "t", uint64_t(waitMs));
        if (r >= 0)
            r = sd_bus_message_read(reply, "u", &idleWatch_);
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        if (r < 0) {
            why = "GNOME's idle monitor refuses an idle watch";
            return false;
        }
        // The watch fires on a crossing: a session already idle says so once the loop runs.
        if (idleMs >= waitMs)
            sd_event_add_defer(sd_bus_get_event(bus_), &start_, OnStart, this);
        return true;
    }

    bool OnSessionBus() const override { return true; }

    std::string Display() const override
    {
        // WAYLAND_DISPLAY comes first because a Wayland session usually sets DISPLAY too, for
        // Xwayland; empty variables count as unset.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* x = std::getenv("DISPLAY");
        if (wayland && *wayland)
            return WaylandDisplayName(wayland, runtime ? runtime : "");
        return x && *x ? X11DisplayName(x) : "gnome";
    }

private:
    static int OnStart(sd_event_source*, void* self)
    {
        // Reached when the session was idle beforehand, say for 300000 ms with a wait of 120000. A
        // defer source fires once by default, so this report is not repeated.
        static_cast<Mutter*>(self)->BecameIdle();
        return 0;
    }

    void BecameIdle()
    {
        reports_.Idle();
        // A request still unanswered from an earlier idle report is given up; its reply would
        // overwrite the newer watch's id.
        pending_ = sd_bus_slot_unref(pending_);
        sd_bus_call_method_async(bus_, &pending_, kName, kPath, kName, "AddUserActiveWatch", OnActiveWatch, this, "");
    }

    static int OnActiveWatch(sd_bus_message* reply, void* self, sd_bus_error*)
    {
        Mutter& m = *static_cast<Mutter*>(self);
        // Until this reply is read, activeWatch_ does not hold the new watch's id, and OnFired
        // cannot recognise its firing.
        m.pending_ = sd_bus_slot_unref(m.pending_);
        if (!sd_bus_message_is_method_error(reply, nullptr))
            sd_bus_message_read(reply, "u", &m.activeWatch_);
        return 0;
    }

    static int OnFired(sd_bus_message* message, void* self, sd_bus_error*)
    {
        Mutter& m = *static_cast<Mutter*>(self);
        uint32_t id = 0;
        if (sd_bus_message_read(message, "u", &id) < 0)
            return 0;
        // An id that fits neither watch is ignored. Zero means that no user-active watch is set,
        // so the second test rules it out first.
        if (id == m.idleWatch_)
            m.BecameIdle();
        else if (id != 0 && id == m.activeWatch_) {
            m.activeWatch_ = 0; // a user-active watch fires once
            m.reports_.Active();
        }
        return 0;
    }

    static int OnOwner(sd_bus_message* message, void* self, sd_bus_error*)
    {
        // An empty new owner means that the monitor's name was given up, and its watches with it.
        const char *name, *before, *after;
        if (sd_bus_message_read(message, "sss", &name, &before, &after) >= 0 && !*after)
            static_cast<Mutter*>(self)->reports_.Gone("GNOME's idle monitor went away");
        return 0;
    }

    sd_bus* bus_;
    Reports& reports_;
    uint32_t idleWatch_ = 0;
    // Zero when no user-active watch is known.
    uint32_t activeWatch_ = 0;
    sd_bus_slot* fired_ = nullptr;
    sd_bus_slot* gone_ = nullptr;
    // The AddUserActiveWatch call that awaits its reply.
    sd_bus_slot* pending_ = nullptr;
    sd_event_source* start_ = nullptr;
};

} // namespace

std::unique_ptr<Source> OpenMutter(sd_bus* bus, unsigned waitMs, Reports& reports, std::string& why)
{
    // The watcher can run without a session bus, so null is an expected case here.
    if (!bus) {
        why = "no session bus";
        return nullptr;
    }
    auto m = std::make_unique<Mutter>(bus, reports);
    if (!m->Start(waitMs, why))
        return nullptr;
    return m;
}

} // namespace idle
