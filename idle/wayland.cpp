// The compositor's idle notification on Wayland: ext-idle-notify-v1 where it
// is offered, else the older org_kde_kwin_idle. Either tells the watcher once
// when the seat has been idle for the wait and once when input comes back,
// and nothing in between; the compositor's own idle inhibitors hold it back.
#include "idle/sources.h"

#include "idle/display_name.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

#include <cstdlib>
#include <cstring>
#include <sys/epoll.h>
#include <wayland-client.h>

namespace idle {
namespace {

// Owns the connection and all objects bound on it. The constructor only asks for the registry;
// Start waits for its answer, which fills seat_ and the two idle interfaces through Global, and
// then asks for the notification. From then on OnInput dispatches what the compositor sends, and
// both protocols end in the same two reports.
class Wayland final : public Source {
public:
    Wayland(wl_display* display, sd_event* loop, Reports& reports) : display_(display), reports_(reports)
    {
        sd_event_add_io(loop, &io_, wl_display_get_fd(display), EPOLLIN, OnInput, this);
        wl_registry_add_listener(registry_, &kRegistry, this);
    }

    ~Wayland() override
    {
        // The loop lets go of the descriptor before the connection closes it. Objects go before
        // those that made them, and the display goes last, because destroying a proxy still needs
        // the connection.
        sd_event_source_unref(io_);
        if (notification_)
            ext_idle_notification_v1_destroy(notification_);
        if (timeout_)
            org_kde_kwin_idle_timeout_release(timeout_);
        if (notifier_)
            ext_idle_notifier_v1_destroy(notifier_);
        if (kdeIdle_)
            org_kde_kwin_idle_destroy(kdeIdle_);
        if (seat_)
            wl_seat_destroy(seat_);
        wl_registry_destroy(registry_);
        wl_display_disconnect(display_);
    }

    bool Start(unsigned waitMs, std::string& why)
    {
        // The round trip returns once the compositor has handled the registry request, so every
        // global it has at that time has passed through Global before seat_ is tested.
        if (wl_display_roundtrip(display_) < 0 || !seat_) {
            why = "the Wayland compositor offers no seat";
            return false;
        }
        // When both are offered, only the newer one is used, so each idle spell is reported once.
        // The compositor does the timing; no timer runs here.
        if (notifier_) {
            notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, waitMs, seat_);
            ext_idle_notification_v1_add_listener(notification_, &kNotification, this);
        } else if (kdeIdle_) {
            timeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, waitMs);
            org_kde_kwin_idle_timeout_add_listener(timeout_, &kTimeout, this);
        } else {
            why = "the Wayland compositor offers neither ext-idle-notify-v1 nor org_kde_kwin_idle";
            return false;
        }
        // The requests so far may only sit in libwayland's buffer. The loop wakes on input alone,
        // so without this flush the compositor might never hear of them and nothing would come
        // back.
        return wl_display_flush(display_) >= 0;
    }

    std::string Display() const override
    {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        return WaylandDisplayName(name && *name ? name : "wayland-0", runtime ? runtime : "");
    }

private:
    static void Global(void* self, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
    {
        // The first seat is kept and later ones are passed over. Everything is bound at version 1,
        // which every compositor offering the interface supports.
        Wayland& w = *static_cast<Wayland*>(self);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !w.seat_)
            w.seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
            w.notifier_ = static_cast<ext_idle_notifier_v1*>(
                wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
            w.kdeIdle_ =
                static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
    // Empty but needed: libwayland aborts the program when an event arrives for a null listener
    // entry.
    static void GlobalRemoved(void*, wl_registry*, uint32_t) {}
    static void Idled(void* self, ext_idle_notification_v1*) { static_cast<Wayland*>(self)->reports_.Idle(); }
    static void Resumed(void* self, ext_idle_notification_v1*) { static_cast<Wayland*>(self)->reports_.Active(); }
    static void KdeIdle(void* self, org_kde_kwin_idle_timeout*) { static_cast<Wayland*>(self)->reports_.Idle(); }
    static void KdeResumed(void* self, org_kde_kwin_idle_timeout*) { static_cast<Wayland*>(self)->reports_.Active(); }

    // The listeners are static because libwayland keeps their addresses. The handlers stand in the
    // order of the protocol's events, idle first and then resumed.
    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemoved};
    static constexpr ext_idle_notification_v1_listener kNotification = {Idled, Resumed};
    static constexpr org_kde_kwin_idle_timeout_listener kTimeout = {KdeIdle, KdeResumed};

    static int OnInput(sd_event_source*, int, uint32_t revents, void* self)
    {
        Wayland& w = *static_cast<Wayland*>(self);
        // A hangup is tested first, so a dead connection is not dispatched. Dispatching runs the
        // handlers above and fails on a lost connection or a protocol error alike; either way the
        // session is taken as over.
        if ((revents & (EPOLLHUP | EPOLLERR)) || wl_display_dispatch(w.display_) < 0)
            w.reports_.Gone("the Wayland compositor went away");
        return 0;
    }

    wl_display* display_;
    Reports& reports_;
    sd_event_source* io_ = nullptr;
    // Initialised from display_, so it must stay declared after it: members are set up in order of
    // declaration, before the constructor's body adds the listener.
    wl_registry* registry_ = wl_display_get_registry(display_);
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* notifier_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    org_kde_kwin_idle_timeout* timeout_ = nullptr;
};

} // namespace

std::unique_ptr<Source> OpenWayland(sd_event* loop, unsigned waitMs, Reports& reports, std::string& why)
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // Tested here because libwayland would try wayland-0 by itself when the variable is unset.
    if (!name || !*name) {
        why = "WAYLAND_DISPLAY is not set";
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        why = std::string("cannot reach the Wayland compositor ") + name;
        return nullptr;
    }
    auto w = std::make_unique<Wayland>(display, loop, reports);
    // The object has owned the connection since it was made, so returning here disconnects through
    // its destructor.
    if (!w->Start(waitMs, why))
        return nullptr;
    return w;
}

} // namespace idle
