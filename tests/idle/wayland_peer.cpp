// The idle tests' Wayland client, on $WAYLAND_DISPLAY:
//   wayland_peer inhibit   a window that holds an idle inhibitor; prints "ready"
//                          once it is shown, and leaves when its input closes
//   wayland_peer move      moves the pointer through the compositor's own
//                          virtual input (wlroots' virtual pointer, KWin's fake input)
#include "fake-input-client-protocol.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// Filled in by Global while main waits for its first round trip. A member that is still null
// afterwards means that the compositor did not announce that interface, and Inhibit and Move
// choose or give up by that.
struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* wm = nullptr;
    zwp_idle_inhibit_manager_v1* inhibitors = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    org_kde_kwin_fake_input* fake = nullptr;
};

// The cast is not checked, so T and `interface` must name the same protocol object. The version
// asked for also limits which events the compositor may send to the object.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t version)
{
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, version));
}

// Runs once for each interface the compositor announces. Only the first seat is kept; interfaces
// that the tests do not use are passed over.
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    Globals& g = *static_cast<Globals*>(data);
    const std::string i = interface;
    if (i == wl_compositor_interface.name)
        g.compositor = Bind<wl_compositor>(registry, name, wl_compositor_interface, 4);
    else if (i == wl_shm_interface.name)
        g.shm = Bind<wl_shm>(registry, name, wl_shm_interface, 1);
    else if (i == wl_seat_interface.name && !g.seat)
        g.seat = Bind<wl_seat>(registry, name, wl_seat_interface, 1);
    else if (i == xdg_wm_base_interface.name)
        g.wm = Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, 1);
    else if (i == zwp_idle_inhibit_manager_v1_interface.name)
        g.inhibitors = Bind<zwp_idle_inhibit_manager_v1>(registry, name, zwp_idle_inhibit_manager_v1_interface, 1);
    else if (i == zwlr_virtual_pointer_manager_v1_interface.name)
        g.pointers =
            Bind<zwlr_virtual_pointer_manager_v1>(registry, name, zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (i == org_kde_kwin_fake_input_interface.name)
        g.fake = Bind<org_kde_kwin_fake_input>(registry, name, org_kde_kwin_fake_input_interface, 1);
}
// Empty, but it must be there: libwayland aborts the program when an event arrives whose place in
// the listener is null.
void GlobalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemoved};

// A client that leaves a ping unanswered may be treated as hung by the compositor.
void Ping(void*, xdg_wm_base* wm, uint32_t serial) { xdg_wm_base_pong(wm, serial); }
const xdg_wm_base_listener kWm = {Ping};

// The protocol wants the configure acknowledged before the commit that brings the first buffer.
// `configured` points to the flag in Inhibit on which its first loop waits.
void Configure(void* configured, xdg_surface* surface, uint32_t serial)
{
    xdg_surface_ack_configure(surface, serial);
    *static_cast<bool*>(configured) = true;
}
const xdg_surface_listener kSurface = {Configure};
// The window keeps its own size and leaves only when its input closes, so these events change
// nothing. The last two belong to later versions of the protocol than the version 1 bound above.
void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void ToplevelClose(void*, xdg_toplevel*) {}
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevel = {ToplevelConfigure, ToplevelClose, ToplevelBounds, ToplevelCapabilities};

// Returns 1, so that a caller can report and leave with the exit status in one statement.
int Fail(const char* what)
{
    std::fprintf(stderr, "wayland_peer: %s\n", what);
    return 1;
}

// A grey 64 x 64 window with an idle inhibitor on it, until standard input closes.
int Inhibit(wl_display* display, Globals& g)
{
    // Checked before the first request, because requests need real objects to be made on.
    if (!g.compositor || !g.shm || !g.wm || !g.inhibitors)
        return Fail("the compositor offers no xdg_wm_base, wl_shm or zwp_idle_inhibit_manager_v1");
    xdg_wm_base_add_listener(g.wm, &kWm, nullptr);
    wl_surface* surface = wl_compositor_create_surface(g.compositor);
    xdg_surface* xdg = xdg_wm_base_get_xdg_surface(g.wm, surface);
    bool configured = false;
    xdg_surface_add_listener(xdg, &kSurface, &configured);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &kToplevel, nullptr);
    xdg_toplevel_set_title(toplevel, "idle inhibitor");
    // This commit has no buffer on purpose. It asks for the first configure, and attaching a
    // buffer before that has come is a protocol error.
    wl_surface_commit(surface);
    while (!configured)
        if (wl_display_dispatch(display) < 0)
            return Fail("the compositor went away");

    // Four bytes a pixel: a row takes 256 bytes and the whole picture 16384.
    const int size = 64, stride = size * 4;
    const int fd = memfd_create("wayland_peer", MFD_CLOEXEC);
    // A new memfd is empty; it must be given its length before the mapping is written, as touching
    // pages past the end of a file raises SIGBUS.
    if (fd < 0 || ftruncate(fd, stride * size) != 0)
        return Fail("no shared memory");
    void* pixels = mmap(nullptr, size_t(stride * size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    std::memset(pixels, 0x80, size_t(stride * size));
    wl_shm_pool* pool = wl_shm_create_pool(g.shm, fd, stride * size);
    // This format ignores the top byte of a pixel, so bytes of 0x80 throughout make the grey
    // 0x808080.
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, size, size, stride, WL_SHM_FORMAT_XRGB8888);
    // An inhibitor counts only while its surface is visible, so it takes effect with the commit
    // below, which shows the window.
    zwp_idle_inhibitor_v1* inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(g.inhibitors, surface);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_commit(surface);
    // The round trip returns once the compositor has handled the commit, so "ready" is not printed
    // too early. The flush matters because stdout is buffered when it is a pipe.
    if (wl_display_roundtrip(display) < 0)
        return Fail("the compositor went away");
    std::printf("ready\n");
    std::fflush(stdout);

    pollfd fds[2] = {{0, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
    for (;;) {
        // Answers such as a pong wait in the client's buffer, and without this flush they would
        // stay there while poll sleeps.
        wl_display_flush(display);
        if (poll(fds, 2, -1) < 0)
            break;
        char c;
        // The end of input shows as a read of 0 bytes. Bytes that do arrive are dropped, one a
        // turn.
        if (fds[0].revents && read(0, &c, 1) <= 0)
            break;
        // Dispatch blocks when there is nothing to read, so it is called only after poll has
        // reported the connection.
        if (fds[1].revents && wl_display_dispatch(display) < 0)
            break;
    }
    // The order matters: the toplevel goes before its xdg_surface, and that before the wl_surface
    // it was made from.
    zwp_idle_inhibitor_v1_destroy(inhibitor);
    wl_buffer_destroy(buffer);
    wl_shm_pool_destroy(pool);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(xdg);
    wl_surface_destroy(surface);
    munmap(pixels, size_t(stride * size));
    close(fd);
    return 0;
}

// The pointer moves a little, as a hand on the mouse would move it.
int Move(wl_display* display, Globals& g)
{
    // The virtual pointer is the first choice and needs a seat as well. Five steps of (7, 5) move
    // the pointer by (35, 25) in all, with time stamps from 10 to 50 ms; each frame request closes
    // one motion.
    if (g.pointers && g.seat) {
        zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat);
        for (int step = 1; step <= 5; ++step) {
            zwlr_virtual_pointer_v1_motion(pointer, uint32_t(step * 10), wl_fixed_from_int(7), wl_fixed_from_int(5));
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        wl_display_roundtrip(display);
        zwlr_virtual_pointer_v1_destroy(pointer);
    } else if (g.fake) {
        // KWin expects this request before it takes any fake input from a client.
        org_kde_kwin_fake_input_authenticate(g.fake, "wayland_peer", "the idle tests move the pointer");
        for (int step = 1; step <= 5; ++step)
            org_kde_kwin_fake_input_pointer_motion(g.fake, wl_fixed_from_int(7), wl_fixed_from_int(5));
    } else
        return Fail("the compositor offers no virtual pointer and no fake input");
    // Waits until the compositor has handled the motions, as main disconnects right after this.
    return wl_display_roundtrip(display) < 0 ? Fail("the compositor went away") : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Any other number of arguments ends in the usage message.
    const std::string what = argc == 2 ? argv[1] : "";
    if (what != "inhibit" && what != "move")
        return Fail("usage: wayland_peer inhibit | move");
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return Fail("cannot reach the compositor of $WAYLAND_DISPLAY");
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &g);
    // The compositor announces its globals before it answers this round trip, so `g` is filled
    // when it returns.
    wl_display_roundtrip(display);
    const int result = what == "inhibit" ? Inhibit(display, g) : Move(display, g);
    wl_display_disconnect(display);
    return result;
}
