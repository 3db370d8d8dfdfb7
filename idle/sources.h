// Where the watcher learns that the session is idle: a compositor's idle
// protocol, GNOME's idle monitor, or the X server. Each opener returns
// nothing, and says why, when its kind of desktop is not there.
#pragma once

#include "idle/session.h"

#include <memory>
#include <string>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

namespace idle {

class Source {
public:
    virtual ~Source() = default;
    // The display it watches: one watcher runs for each.
    virtual std::string Display() const = 0;
    // Whether it reports through the session bus, which it then cannot outlive.
    virtual bool OnSessionBus() const { return false; }
};

// ext-idle-notify-v1, else org_kde_kwin_idle, on $WAYLAND_DISPLAY.
std::unique_ptr<Source> OpenWayland(sd_event* loop, unsigned waitMs, Reports& reports, std::string& why);
// org.gnome.Mutter.IdleMonitor on the session bus.
std::unique_ptr<Source> OpenMutter(sd_bus* bus, unsigned waitMs, Reports& reports, std::string& why);
// The IDLETIME counter of the X server on $DISPLAY, and its own screen saver.
std::unique_ptr<Source> OpenX11(sd_event* loop, unsigned waitMs, Reports& reports, std::string& why);

} // namespace idle
