/*
 * Answers Inhibit, UnInhibit and GetActive on the bus and folds the callers' cookies into one
 * hold, ServiceInhibit. An Inhibit stores an entry with a bus track on its caller; UnInhibit and
 * the caller's departure both end in Release, which drops that entry. The hold is set when the map
 * gains its first entry and cleared when it loses its last: with cookies 1 and 2 out, releasing 1
 * changes nothing and releasing 2 lets go.
 */
#include "idle/screensaver_service.h"

namespace idle {
namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
// Programs call it at either path.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

} // namespace

ScreenSaverService::ScreenSaverService(sd_bus* bus, Reports& reports) : bus_(sd_bus_ref(bus)), reports_(reports)
{
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Inhibit", "ss", "u", Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("UnInhibit", "u", "", UnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetActive", "", "b", GetActive, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("ActiveChanged", "b", 0),
        SD_BUS_VTABLE_END,
    };
    // The objects and the NameLost match are in place before the name is requested, so a program
    // that sees the name appear already finds the methods.
    for (size_t i = 0; i < 2; ++i)
        sd_bus_add_object_vtable(bus_, &objects_[i], kPaths[i], kName, vtable, this);
    // A desktop that starts its own service later may take the name over.
    sd_bus_match_signal(bus_, &lost_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "NameLost", OnNameLost, this);
    // Without the queue flag the request fails at once when another program owns the name, and
    // offered_ stays false.
    offered_ = sd_bus_request_name(bus_, kName, SD_BUS_NAME_ALLOW_REPLACEMENT) >= 0;
}

ScreenSaverService::~ScreenSaverService()
{
    for (auto& [cookie, inhibitor] : inhibitors_)
        sd_bus_track_unref(inhibitor->track);
    for (sd_bus_slot* slot : objects_)
        sd_bus_slot_unref(slot);
    sd_bus_slot_unref(lost_);
    if (offered_)
        sd_bus_release_name(bus_, kName);
    sd_bus_unref(bus_);
}

void ScreenSaverService::Running(bool running)
{
    if (!offered_)
        return;
    for (const char* path : kPaths)
        sd_bus_emit_signal(bus_, path, kName, "ActiveChanged", "b", int(running));
}

int ScreenSaverService::Inhibit(sd_bus_message* m, void* self, sd_bus_error*)
{
    ScreenSaverService& s = *static_cast<ScreenSaverService*>(self);
    const char *application, *reason;
    int r = sd_bus_message_read(m, "ss", &application, &reason);
    if (r < 0)
        return r;
    // The track keeps a raw pointer to this inhibitor. It lives on the heap, so moving the
    // unique_ptr into the map leaves that address valid.
    auto inhibitor = std::make_unique<Inhibitor>(Inhibitor{&s, s.nextCookie_++, nullptr});
    r = sd_bus_track_new(s.bus_, &inhibitor->track, OnCallerLeft, inhibitor.get());
    if (r >= 0)
        r = sd_bus_track_add_sender(inhibitor->track, m);
    if (r < 0) {
        // The track is still null if creating it failed; sd_bus_track_unref accepts that.
        sd_bus_track_unref(inhibitor->track);
        return r;
    }
    const uint32_t cookie = inhibitor->cookie;
    const bool first = s.inhibitors_.empty();
    s.inhibitors_.emplace(cookie, std::move(inhibitor));
    if (first)
        s.reports_.Set(Hold::ServiceInhibit, true);
    return sd_bus_reply_method_return(m, "u", cookie);
}

int ScreenSaverService::UnInhibit(sd_bus_message* m, void* self, sd_bus_error*)
{
    uint32_t cookie;
    const int r = sd_bus_message_read(m, "u", &cookie);
    if (r < 0)
        return r;
    // Release ignores an unknown or already released cookie, so such a call still gets an empty
    // reply.
    static_cast<ScreenSaverService*>(self)->Release(cookie);
    return sd_bus_reply_method_return(m, "");
}

int ScreenSaverService::GetActive(sd_bus_message* m, void* self, sd_bus_error*)
{
    return sd_bus_reply_method_return(m, "b", int(static_cast<ScreenSaverService*>(self)->reports_.Running()));
}

int ScreenSaverService::OnCallerLeft(sd_bus_track*, void* inhibitor)
{
    Inhibitor& i = *static_cast<Inhibitor*>(inhibitor);
    // The cookie goes by value because Release frees the inhibitor behind i; nothing may read i
    // after this call.
    i.service->Release(i.cookie);
    return 1; // handled: not to be called again
}

int ScreenSaverService::OnNameLost(sd_bus_message* m, void* self, sd_bus_error*)
{
    const char* name;
    // The bus reports each name this connection loses, hence the comparison. Only offered_
    // changes: ActiveChanged stops, while cookies already given keep their hold.
    if (sd_bus_message_read(m, "s", &name) >= 0 && std::string(name) == kName)
        static_cast<ScreenSaverService*>(self)->offered_ = false;
    return 0;
}

void ScreenSaverService::Release(uint32_t cookie)
{
    const auto found = inhibitors_.find(cookie);
    if (found == inhibitors_.end())
        return;
    sd_bus_track_unref(found->second->track);
    inhibitors_.erase(found);
    if (inhibitors_.empty())
        reports_.Set(Hold::ServiceInhibit, false);
}

} // namespace idle
