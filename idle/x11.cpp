// The X server's idle time: two alarms on the SYNC extension's IDLETIME
// counter, one when it reaches the wait and one when it falls back below, so
// that the server sends nothing while the session is in use. The
// MIT-SCREEN-SAVER extension tells when the server blanks the screen itself,
// and XScreenSaver's marks on the root window when it runs there.
#include "idle/sources.h"

#include "idle/display_name.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/extensions/sync.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/epoll.h>

namespace idle {
namespace {

// Xlib ends the process when the connection breaks: the session hears of it
// first, ends the saver, and the exit takes the lock away.
std::function<void()> g_connectionLost;

int ConnectionLost(Display*)
{
    if (g_connectionLost)
        g_connectionLost();
    std::exit(0);
}

class X11 final : public Source {
public:
    X11(::Display* display, sd_event* loop, unsigned waitMs, Reports& reports)
        : display_(display), reports_(reports), waitMs_(waitMs)
    {
        sd_event_add_io(loop, &io_, ConnectionNumber(display), EPOLLIN, OnInput, this);
        sd_event_add_defer(loop, &start_, OnStart, this);
    }

    ~X11() override
    {
        sd_event_source_unref(io_);
        sd_event_source_unref(start_);
        g_connectionLost = nullptr;
        XCloseDisplay(display_);
    }

    bool Start(std::string& why)
    {
        int error;
        if (!XSyncQueryExtension(display_, &syncEvent_, &error) || !XSyncInitialize(display_, &error, &error)) {
            why = "the X server has no SYNC extension";
            return false;
        }
        int count = 0;
        XSyncSystemCounter* counters = XSyncListSystemCounters(display_, &count);
        for (int i = 0; i < count; ++i)
            if (std::strcmp(counters[i].name, "IDLETIME") == 0)
                idletime_ = counters[i].counter;
        if (counters)
            XSyncFreeSystemCounterList(counters);
        if (!idletime_) {
            why = "the X server has no IDLETIME counter";
            return false;
        }
        idleAlarm_ = Alarm(XSyncPositiveTransition, waitMs_);
        resetAlarm_ = Alarm(XSyncNegativeTransition, waitMs_ - 1);
        // XScreenSaver marks the root window whenever it starts or blanks.
        status_ = XInternAtom(display_, "_SCREENSAVER_STATUS", False);
        version_ = XInternAtom(display_, "_SCREENSAVER_VERSION", False);
        XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
        if (XScreenSaverQueryExtension(display_, &saverEvent_, &error))
            XScreenSaverSelectInput(display_, DefaultRootWindow(display_), ScreenSaverNotifyMask);
        else
            saverEvent_ = -1;
        XFlush(display_);
        return true;
    }

    // Once the loop runs: an alarm fires on a crossing, so a session that is
    // already idle, or already blanked, says so now.
    static int OnStart(sd_event_source*, void* self)
    {
        X11& x = *static_cast<X11*>(self);
        x.LookForXScreenSaver();
        if (x.saverEvent_ >= 0) {
            XScreenSaverInfo* info = XScreenSaverAllocInfo();
            if (info && XScreenSaverQueryInfo(x.display_, DefaultRootWindow(x.display_), info) &&
                info->state == ScreenSaverOn)
                x.reports_.Set(Hold::ServerBlank, true);
            XFree(info);
        }
        XSyncValue now;
        if (XSyncQueryCounter(x.display_, x.idletime_, &now) && unsigned(XSyncValueLow32(now)) >= x.waitMs_)
            x.reports_.Idle();
        x.Drain();
        return 0;
    }

    std::string Display() const override { return X11DisplayName(DisplayString(display_)); }

private:
    static int IgnoreError(::Display*, XErrorEvent*) { return 0; }

    // XScreenSaver's daemon is the top-level window that carries its version.
    void LookForXScreenSaver()
    {
        // A window may go while it is asked about: that error is no fault.
        const auto before = XSetErrorHandler(IgnoreError);
        ::Window root, parent, *children = nullptr;
        unsigned count = 0;
        bool found = false;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                Atom type = None;
                int format;
                unsigned long items, after;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display_, children[i], version_, 0, 0, False, AnyPropertyType, &type, &format,
                                       &items, &after, &data) == Success)
                    found = type != None;
                if (data)
                    XFree(data);
            }
            XFree(children);
        }
        XSync(display_, False);
        XSetErrorHandler(before);
        if (found)
            reports_.GiveWay(std::string("XScreenSaver on ") + DisplayString(display_));
    }

    XSyncAlarm Alarm(XSyncTestType test, unsigned ms)
    {
        XSyncAlarmAttributes a{};
        a.trigger.counter = idletime_;
        a.trigger.value_type = XSyncAbsolute;
        XSyncIntToValue(&a.trigger.wait_value, int(ms));
        a.trigger.test_type = test;
        XSyncIntToValue(&a.delta, 0);
        a.events = True;
        return XSyncCreateAlarm(
            display_, XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta | XSyncCAEvents,
            &a);
    }

    static int OnInput(sd_event_source*, int, uint32_t revents, void* self)
    {
        X11& x = *static_cast<X11*>(self);
        if (revents & (EPOLLHUP | EPOLLERR)) {
            x.reports_.Gone(std::string("the X server of ") + DisplayString(x.display_) + " went away");
            return 0;
        }
        x.Drain();
        return 0;
    }

    // Every event Xlib has, read or queued: a reply may have brought some in.
    void Drain()
    {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == syncEvent_ + XSyncAlarmNotify) {
                const XSyncAlarm alarm = reinterpret_cast<XSyncAlarmNotifyEvent&>(event).alarm;
                if (alarm == idleAlarm_)
                    reports_.Idle();
                else if (alarm == resetAlarm_)
                    reports_.Active();
            } else if (event.type == PropertyNotify && event.xproperty.atom == status_ &&
                       event.xproperty.state == PropertyNewValue) {
                LookForXScreenSaver();
            } else if (saverEvent_ >= 0 && event.type == saverEvent_ + ScreenSaverNotify) {
                const int state = reinterpret_cast<XScreenSaverNotifyEvent&>(event).state;
                if (state == ScreenSaverOn || state == ScreenSaverOff)
                    reports_.Set(Hold::ServerBlank, state == ScreenSaverOn);
            }
        }
    }

    ::Display* display_;
    Reports& reports_;
    unsigned waitMs_;
    sd_event_source* io_ = nullptr;
    sd_event_source* start_ = nullptr;
    int syncEvent_ = 0;
    int saverEvent_ = -1;
    XSyncCounter idletime_ = 0;
    XSyncAlarm idleAlarm_ = 0;
    XSyncAlarm resetAlarm_ = 0;
    Atom status_ = None;
    Atom version_ = None;
};

} // namespace

std::unique_ptr<Source> OpenX11(sd_event* loop, unsigned waitMs, Reports& reports, std::string& why)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        why = "DISPLAY is not set";
        return nullptr;
    }
    Display* display = XOpenDisplay(name);
    if (!display) {
        why = std::string("cannot open the X display ") + name;
        return nullptr;
    }
    auto x = std::make_unique<X11>(display, loop, waitMs, reports);
    g_connectionLost = [&reports, name = std::string(name)] { reports.Gone("the X server of " + name + " went away"); };
    XSetIOErrorHandler(ConnectionLost);
    if (!x->Start(why))
        return nullptr;
    return x;
}

} // namespace idle
