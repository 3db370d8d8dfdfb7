/*
 * Turns what other programs say on the session bus into calls on Reports: Set for a blanked screen
 * or an idle inhibitor, GiveWay for a screen saver daemon. The constructor subscribes to each
 * signal before it asks for the present state, so that a change between the two is not lost.
 * Signals and replies reach static handlers, which find their object through the userdata pointer
 * given at subscription. The slots tie those pointers to this object's life: the destructor drops
 * them, and no handler runs afterwards.
 */
#include "idle/desktop.h"

namespace idle {
namespace {

// The desktops' screen savers and lockers that say when they are active,
// each at the path of its name.
constexpr const char* kBlankers[][2] = {
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"}, // KDE, Xfce: when another program offers it
    {"org.cinnamon.ScreenSaver", "/org/cinnamon/ScreenSaver"},
};

// Screen saver daemons that show savers of their own when the session is
// idle, by the name they take on the bus: the watcher gives way to them.
constexpr const char* kDaemons[][2] = {
    {"org.mate.ScreenSaver", "MATE's screen saver (mate-screensaver)"},
    {"org.xfce.ScreenSaver", "Xfce's screen saver (xfce4-screensaver)"},
};

// Serves as the bus name and as the interface name in the calls below.
constexpr const char* kSessionManager = "org.gnome.SessionManager";
constexpr const char* kSessionManagerPath = "/org/gnome/SessionManager";
constexpr uint32_t kInhibitIdle = 8; // GSM_INHIBITOR_FLAG_IDLE

// Whether a signal is our own: we may offer org.freedesktop.ScreenSaver ourselves.
bool Own(sd_bus_message* m)
{
    // A message from the bus carries its sender's unique name (such as ":1.42"), not the
    // well-known one, so it is compared with this connection's unique name. With no sender, or no
    // unique name to compare, the message counts as someone else's.
    const char* unique = nullptr;
    const char* sender = sd_bus_message_get_sender(m);
    return sender && sd_bus_get_unique_name(sd_bus_message_get_bus(m), &unique) >= 0 && std::string(sender) == unique;
}

// Asks a service that may not be there, without the bus starting it.
void Ask(sd_bus* bus, sd_bus_slot** slot, const char* name, const char* path, const char* interface, const char* member,
         sd_bus_message_handler_t handler, void* userdata, const uint32_t* flags = nullptr)
{
    // If any step fails, the handler is never called and nothing is reported. Flags are appended
    // only when given: GetActive takes no argument, IsInhibited takes one unsigned number.
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus, &call, name, path, interface, member) >= 0 &&
        sd_bus_message_set_auto_start(call, 0) >= 0 && (!flags || sd_bus_message_append(call, "u", *flags) >= 0))
        sd_bus_call_async(bus, slot, call, handler, userdata, 0);
    // A call that was sent holds its own reference, so this gives up only ours; null, after a
    // failed creation, is accepted.
    sd_bus_message_unref(call);
}

} // namespace

Desktop::Desktop(sd_bus* bus, Reports& reports) : bus_(sd_bus_ref(bus)), reports_(reports)
{
    // The handlers keep the address of each element, so the vector must not reallocate while the
    // loop fills it. A row added to kBlankers is covered by the same reservation.
    blankers_.reserve(std::size(kBlankers));
    for (const auto& [name, path] : kBlankers) {
        Blanker& b = blankers_.emplace_back(Blanker{this, name});
        // The null path matches a signal from any object of that service; the name is given once
        // as sender and once as interface.
        sd_bus_match_signal(bus_, &b.changed, name, nullptr, name, "ActiveChanged", OnActiveChanged, &b);
        Ask(bus_, &b.asked, name, path, name, "GetActive", OnGetActive, &b);
    }
    // Both signals share one handler, since either one only prompts a fresh question.
    sd_bus_match_signal(bus_, &inhibitorAdded_, kSessionManager, kSessionManagerPath, kSessionManager, "InhibitorAdded",
                        OnInhibitors, this);
    sd_bus_match_signal(bus_, &inhibitorRemoved_, kSessionManager, kSessionManagerPath, kSessionManager,
                        "InhibitorRemoved", OnInhibitors, this);
    AskSessionManager();
    // daemons_ has a fixed size in the header; a row added to kDaemons does not compile until the
    // array grows with it.
    static_assert(std::size(kDaemons) == std::size(decltype(daemons_){}));
    for (size_t i = 0; i < std::size(kDaemons); ++i) {
        Daemon& d = daemons_[i];
        d.desktop = this;
        d.what = kDaemons[i][1];
        // The arg0 part narrows the match to this one name; without it the handler would run for
        // every name that comes or goes on the bus, and would take any of them for the daemon.
        const std::string rule = std::string("type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                             "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                                 kDaemons[i][0] + "'";
        sd_bus_add_match(bus_, &d.owner, rule.c_str(), OnDaemonOwner, &d);
        // Finds a daemon that was there before the watcher; the match above catches one that
        // starts later.
        sd_bus_call_method_async(bus_, &d.asked, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus", "GetNameOwner", OnDaemonAsked, &d, "s", kDaemons[i][0]);
    }
}

Desktop::~Desktop()
{
    // Dropping a slot removes its match or cancels its unanswered call. The bus reference goes
    // last.
    for (Blanker& b : blankers_) {
        sd_bus_slot_unref(b.changed);
        sd_bus_slot_unref(b.asked);
    }
    sd_bus_slot_unref(inhibitorAdded_);
    sd_bus_slot_unref(inhibitorRemoved_);
    sd_bus_slot_unref(asked_);
    for (Daemon& d : daemons_) {
        sd_bus_slot_unref(d.owner);
        sd_bus_slot_unref(d.asked);
    }
    sd_bus_unref(bus_);
}

// The hold is worked out from all blankers, not from the one that changed. If two are active and
// one reports false, any is still true and the hold stays until the other ends too.
void Desktop::Blanked(Blanker& blanker, bool active)
{
    blanker.active = active;
    bool any = false;
    for (const Blanker& b : blankers_)
        any = any || b.active;
    reports_.Set(Hold::DesktopBlank, any);
}

int Desktop::OnActiveChanged(sd_bus_message* m, void* blanker, sd_bus_error*)
{
    // sd-bus stores a "b" value in an int, so a C++ bool must not be passed here.
    Blanker& b = *static_cast<Blanker*>(blanker);
    int active;
    if (!Own(m) && sd_bus_message_read(m, "b", &active) >= 0)
        b.desktop->Blanked(b, active);
    return 0;
}

int Desktop::OnGetActive(sd_bus_message* m, void* blanker, sd_bus_error*)
{
    Blanker& b = *static_cast<Blanker*>(blanker);
    // A call gets one reply, so its slot is finished with. An answer of false is not passed on:
    // the flag starts out false, and later signals change it.
    b.asked = sd_bus_slot_unref(b.asked);
    int active;
    // No such service, or our own: nothing to give way to.
    if (!sd_bus_message_is_method_error(m, nullptr) && !Own(m) && sd_bus_message_read(m, "b", &active) >= 0 && active)
        b.desktop->Blanked(b, true);
    return 0;
}

void Desktop::AskSessionManager()
{
    // Dropping the earlier slot cancels a question still unanswered. When two inhibitors come in
    // quick succession, only the answer to the newer question counts.
    asked_ = sd_bus_slot_unref(asked_);
    Ask(bus_, &asked_, kSessionManager, kSessionManagerPath, kSessionManager, "IsInhibited", OnIsInhibited, this,
        &kInhibitIdle);
}

int Desktop::OnInhibitors(sd_bus_message*, void* self, sd_bus_error*)
{
    // The signal's content is not used: one inhibitor removed does not mean that none is left, so
    // the session manager is asked for the total.
    static_cast<Desktop*>(self)->AskSessionManager();
    return 0;
}

int Desktop::OnIsInhibited(sd_bus_message* m, void* self, sd_bus_error*)
{
    Desktop& d = *static_cast<Desktop*>(self);
    d.asked_ = sd_bus_slot_unref(d.asked_);
    // Stays 0 on an error reply, as when no session manager of that name runs, and so clears the
    // hold.
    int inhibited = 0;
    if (!sd_bus_message_is_method_error(m, nullptr))
        sd_bus_message_read(m, "b", &inhibited);
    d.reports_.Set(Hold::SessionInhibit, inhibited);
    return 0;
}

int Desktop::OnDaemonOwner(sd_bus_message* m, void* daemon, sd_bus_error*)
{
    const Daemon& d = *static_cast<Daemon*>(daemon);
    // The signal gives the name, its old owner and its new owner. An empty new owner means the
    // daemon left, which calls for nothing here.
    const char *name, *before, *after;
    if (sd_bus_message_read(m, "sss", &name, &before, &after) >= 0 && *after)
        d.desktop->reports_.GiveWay(d.what);
    return 0;
}

int Desktop::OnDaemonAsked(sd_bus_message* m, void* daemon, sd_bus_error*)
{
    Daemon& d = *static_cast<Daemon*>(daemon);
    d.asked = sd_bus_slot_unref(d.asked);
    // GetNameOwner answers with an error when nobody holds the name, so a normal reply is proof
    // enough and the owner in it is not read.
    if (!sd_bus_message_is_method_error(m, nullptr))
        d.desktop->reports_.GiveWay(d.what);
    return 0;
}

} // namespace idle
