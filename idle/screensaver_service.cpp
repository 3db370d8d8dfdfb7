/*
 * Answers the screen saver calls of programs on the bus and boils them down to one fact for the
 * reports: whether anyone holds an inhibit. Each cookie is kept twice, in the map from cookie to
 * client and in that client's own set, and a call or a departure changes both before it ends in
 * Changed. A client's record is made with its first inhibit and dropped with its last. The bus is
 * given plain pointers to the service and to the client records, so neither may move while their
 * slots and tracks live.
 */
#include "idle/screensaver_service.h"

#include <sys/random.h>

namespace idle {
namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
// Programs call it at either path.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

} // namespace

ScreenSaverService::ScreenSaverService(sd_bus* bus, Reports& reports) : bus_(sd_bus_ref(bus)), reports_(reports)
{
    // Static because sd-bus keeps a pointer to the table instead of copying it.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Inhibit", "ss", "u", Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("UnInhibit", "u", "", UnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetActive", "", "b", GetActive, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("ActiveChanged", "b", 0),
        SD_BUS_VTABLE_END,
    };
    for (size_t i = 0; i < 2; ++i)
        sd_bus_add_object_vtable(bus_, &objects_[i], kPaths[i], kName, vtable, this);
    // A desktop that starts its own service later may take the name over.
    sd_bus_match_signal(bus_, &lost_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "NameLost", OnNameLost, this);
    // Asked for last, so that a program that finds the name finds the objects too. Without the
    // queue flag, a name that another program owns makes this fail at once, and offered_ stays
    // false.
    offered_ = sd_bus_request_name(bus_, kName, SD_BUS_NAME_ALLOW_REPLACEMENT) >= 0;
}

ScreenSaverService::~ScreenSaverService()
{
    // The tracks go before the map does: each holds a bare pointer to its client for OnClientLeft.
    for (auto& [name, client] : clients_)
        sd_bus_track_unref(client->track);
    for (sd_bus_slot* slot : objects_)
        sd_bus_slot_unref(slot);
    sd_bus_slot_unref(lost_);
    if (offered_ && sd_bus_is_open(bus_) > 0)
        sd_bus_release_name(bus_, kName);
    sd_bus_unref(bus_);
}

// Sent from both paths, since a listener may watch either one. D-Bus booleans are passed to sd-bus
// as int, hence the conversion.
void ScreenSaverService::Running(bool running)
{
    if (!offered_)
        return;
    for (const char* path : kPaths)
        sd_bus_emit_signal(bus_, path, kName, "ActiveChanged", "b", int(running));
}

uint32_t ScreenSaverService::NewCookie() const
{
    // Not a count: a cookie another program could guess names no inhibit.
    for (;;) {
        // Zero is never given out, and a short read or a cookie already in use draws again.
        uint32_t cookie = 0;
        if (getrandom(&cookie, sizeof cookie, 0) == sizeof cookie && cookie != 0 && !cookies_.count(cookie))
            return cookie;
    }
}

int ScreenSaverService::Inhibit(sd_bus_message* m, void* self, sd_bus_error* error)
{
    ScreenSaverService& s = *static_cast<ScreenSaverService*>(self);
    const char *application, *reason;
    int r = sd_bus_message_read(m, "ss", &application, &reason);
    if (r < 0)
        return r;
    const char* sender = sd_bus_message_get_sender(m);
    if (!sender)
        return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "an Inhibit needs a caller on the bus");
    auto found = s.clients_.find(sender);
    if (found == s.clients_.end()) {
        // One tracking per connection, however many inhibits it holds: the
        // bus allows each connection only so many match rules.
        auto client = std::make_unique<Client>(Client{&s, sender, nullptr, {}});
        // The record enters the map only once tracking works, so a failure here leaves nothing
        // behind.
        r = sd_bus_track_new(s.bus_, &client->track, OnClientLeft, client.get());
        if (r >= 0)
            r = sd_bus_track_add_sender(client->track, m);
        if (r < 0) {
            sd_bus_track_unref(client->track);
            return r;
        }
        // Moving the pointer leaves the Client where it is, so the address given to the track
        // stays good, as do those put in cookies_.
        found = s.clients_.emplace(sender, std::move(client)).first;
    }
    Client& client = *found->second;
    // With 64 held, the 65th is refused. A new client has none, so this refusal cannot leave a
    // record without cookies.
    if (client.held.size() >= kInhibitsPerClient)
        return sd_bus_error_setf(
            error, SD_BUS_ERROR_LIMITS_EXCEEDED,
            "this connection already holds %zu inhibits, the most one may hold: UnInhibit one first",
            kInhibitsPerClient);
    // Read before the cookie goes in: the first inhibit gives false and then true, which is
    // reported; a second gives true and true, which is not.
    const bool wasHeld = !s.cookies_.empty();
    const uint32_t cookie = s.NewCookie();
    client.held.insert(cookie);
    s.cookies_.emplace(cookie, &client);
    s.Changed(wasHeld);
    return sd_bus_reply_method_return(m, "u", cookie);
}

int ScreenSaverService::UnInhibit(sd_bus_message* m, void* self, sd_bus_error* error)
{
    ScreenSaverService& s = *static_cast<ScreenSaverService*>(self);
    uint32_t cookie;
    const int r = sd_bus_message_read(m, "u", &cookie);
    if (r < 0)
        return r;
    // Only the connection that holds a cookie lifts it; another's is
    // answered as an unknown one, so that it learns nothing of it.
    const char* sender = sd_bus_message_get_sender(m);
    const auto found = s.cookies_.find(cookie);
    if (found == s.cookies_.end() || !sender || found->second->name != sender)
        return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "this connection holds no inhibit %u", cookie);
    Client& client = *found->second;
    // Both entries go before Forget, which destroys the client; `client` and `found` must not be
    // used after that.
    s.cookies_.erase(found);
    client.held.erase(cookie);
    if (client.held.empty())
        s.Forget(client);
    s.Changed(true);
    return sd_bus_reply_method_return(m, "");
}

int ScreenSaverService::GetActive(sd_bus_message* m, void* self, sd_bus_error*)
{
    return sd_bus_reply_method_return(m, "b", int(static_cast<ScreenSaverService*>(self)->reports_.Running()));
}

// Runs when a connection leaves the bus with inhibits still held. All its cookies go first and
// Changed is called once, so a program that held five causes at most one report. A record exists
// only while it holds a cookie, so passing true is right.
int ScreenSaverService::OnClientLeft(sd_bus_track*, void* client)
{
    Client& c = *static_cast<Client*>(client);
    ScreenSaverService& s = *c.service;
    for (const uint32_t cookie : c.held)
        s.cookies_.erase(cookie);
    s.Forget(c);
    s.Changed(true);
    return 0;
}

int ScreenSaverService::OnNameLost(sd_bus_message* m, void* self, sd_bus_error*)
{
    const char* name;
    // The bus sends this signal for any name the connection loses, so the name is compared.
    // Inhibits already held stay in force.
    if (sd_bus_message_read(m, "s", &name) >= 0 && std::string(name) == kName)
        static_cast<ScreenSaverService*>(self)->offered_ = false;
    return 0;
}

// The caller must have taken the client's cookies out of cookies_ first, or they would point to a
// destroyed record. The name is copied because erasing by a reference into the record would use a
// key that dies with it.
void ScreenSaverService::Forget(Client& client)
{
    sd_bus_track_unref(client.track);
    const std::string name = client.name;
    clients_.erase(name); // destroys `client`
}

void ScreenSaverService::Changed(bool wasHeld)
{
    const bool held = !cookies_.empty();
    if (held != wasHeld)
        reports_.Set(Hold::ServiceInhibit, held);
}

} // namespace idle
