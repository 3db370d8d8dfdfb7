#include "platform/host/sdl/wayland_keys.h"

#include "platform/host/sdl/keys.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

// SDL 2's Wayland driver (2.26 to 2.32 alike) names a virtual keyboard's
// keys (a keymap that names no layout) by their symbols in the layout the
// compositor last named in a modifiers event. A key held as a window first
// takes the keyboard comes in the enter event, before any modifiers event:
// SDL then asks for the key's symbols in XKB_LAYOUT_INVALID, outside what
// libxkbcommon takes (a layout of the key's), and libxkbcommon 1.5 reads
// past the key's layouts: the program crashed, or read no key. SDL links
// libxkbcommon by name, so this definition stands in front of the
// library's for every caller in the program: a layout the key does not
// have gives no symbols, as an unknown key does; every other lookup is the
// library's own.
extern "C" __attribute__((visibility("default"))) int
xkb_keymap_key_get_syms_by_level(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout,
                                 xkb_level_index_t level, const xkb_keysym_t** syms)
{
    using Lookup = int (*)(xkb_keymap*, xkb_keycode_t, xkb_layout_index_t, xkb_level_index_t, const xkb_keysym_t**);
    static const auto library = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "xkb_keymap_key_get_syms_by_level"));
    if (!library || layout >= xkb_keymap_num_layouts_for_key(keymap, key)) {
        *syms = nullptr;
        return 0;
    }
    return library(keymap, key, layout, level, syms);
}

namespace platform::host {

struct WaylandKeys::Keyboard {
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr; // the compositor's, for the keys' names
    xkb_state* state = nullptr;
    std::vector<Event> keys;

    ~Keyboard()
    {
        Release();
        if (seat && wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(seat);
        else if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        TakeKeymap(nullptr);
        if (context)
            xkb_context_unref(context);
        if (queue)
            wl_event_queue_destroy(queue);
    }
    void Release()
    {
        if (keyboard && wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard);
        else if (keyboard)
            wl_keyboard_destroy(keyboard);
        keyboard = nullptr;
    }
    void TakeKeymap(xkb_keymap* map)
    {
        if (state)
            xkb_state_unref(state);
        if (keymap)
            xkb_keymap_unref(keymap);
        keymap = map;
        state = map ? xkb_state_new(map) : nullptr;
    }
    // The key's symbol in the first level of its layout now, as the X11
    // back end names a key by the first column of the keymap: Latin-1
    // symbols are SDL's key codes for the same keys; any other is still a key.
    SDL_Keycode Name(uint32_t key) const
    {
        const xkb_keycode_t code = key + 8; // the evdev code, as XKB numbers it
        if (!state)
            return SDLK_UNKNOWN;
        const xkb_layout_index_t layout = xkb_state_key_get_layout(state, code);
        const xkb_keysym_t* syms = nullptr;
        if (layout == XKB_LAYOUT_INVALID || xkb_keymap_key_get_syms_by_level(keymap, code, layout, 0, &syms) < 1)
            return SDLK_UNKNOWN;
        return syms[0] > 0 && syms[0] < 0x100 ? SDL_Keycode(syms[0]) : SDLK_UNKNOWN;
    }
};

namespace {

using Keyboard = WaylandKeys::Keyboard;

void OnKeymap(void* data, wl_keyboard*, uint32_t format, int fd, uint32_t size)
{
    auto* k = static_cast<Keyboard*>(data);
    xkb_keymap* map = nullptr;
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            // The compositor's text ends at its first NUL, or at its size.
            const char* begin = static_cast<const char*>(text);
            const size_t length = size_t(std::find(begin, begin + size, '\0') - begin);
            map = xkb_keymap_new_from_buffer(k->context, begin, length, XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
        }
    }
    close(fd);
    k->TakeKeymap(map); // a keymap that cannot be read names no key; the keys still count
}

// A key held as the window takes the keyboard ends the saver at its release,
// as on X11: its press came before the saver's time.
void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}

void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}

void OnKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
    auto* k = static_cast<Keyboard*>(data);
    Event e{Event::Kind::Key};
    e.key = uint16_t(VirtualKey(k->Name(key)));
    e.down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    e.alt = k->state && xkb_state_mod_name_is_active(k->state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    k->keys.push_back(e);
}

void OnModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                 uint32_t group)
{
    auto* k = static_cast<Keyboard*>(data);
    if (k->state)
        xkb_state_update_mask(k->state, depressed, latched, locked, 0, 0, group);
}

void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

void OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities)
{
    auto* k = static_cast<Keyboard*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !k->keyboard) {
        k->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(k->keyboard, &kKeyboardListener, k);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) {
        k->Release();
    }
}

void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* k = static_cast<Keyboard*>(data);
    // The first seat is the one SDL takes its keys from too.
    if (k->seat || std::strcmp(interface, wl_seat_interface.name) != 0)
        return;
    k->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
    wl_seat_add_listener(k->seat, &kSeatListener, k);
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

} // namespace

std::unique_ptr<WaylandKeys> WaylandKeys::Listen(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return nullptr;
    auto k = std::make_unique<Keyboard>();
    k->display = info.info.wl.display;
    k->context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    // The seat is found on a queue of its own, so that the round trips run
    // none of SDL's handlers.
    k->queue = wl_display_create_queue(k->display);
    if (!k->context || !k->queue)
        return nullptr;
    auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(k->display));
    if (!display)
        return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), k->queue);
    k->registry = wl_display_get_registry(display);
    wl_proxy_wrapper_destroy(display);
    wl_registry_add_listener(k->registry, &kRegistryListener, k.get());
    // The seat, then its capabilities.
    if (wl_display_roundtrip_queue(k->display, k->queue) < 0 || !k->seat ||
        wl_display_roundtrip_queue(k->display, k->queue) < 0)
        return nullptr;
    // From now on the seat's events come in turn with SDL's seat's: a
    // keyboard that comes to the seat later (a virtual one comes with its
    // program) is asked for here in the same turn as SDL's, and hears every
    // key SDL's does.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(k->seat), nullptr);
    if (k->keyboard)
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(k->keyboard), nullptr);
    return std::unique_ptr<WaylandKeys>(new WaylandKeys(std::move(k)));
}

WaylandKeys::WaylandKeys(std::unique_ptr<Keyboard> keyboard) : keyboard_(std::move(keyboard)) {}

WaylandKeys::~WaylandKeys() = default;

bool WaylandKeys::Waiting()
{
    wl_display_dispatch_queue_pending(keyboard_->display, keyboard_->queue); // what came in the round trips
    return !keyboard_->keys.empty();
}

void WaylandKeys::Take(std::vector<Event>& events)
{
    Waiting();
    events.insert(events.end(), keyboard_->keys.begin(), keyboard_->keys.end());
    keyboard_->keys.clear();
}

} // namespace platform::host
