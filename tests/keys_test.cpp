// The real keyboard's keys as the program's virtual keys.
#include "platform/host/sdl/keys.h"

#include <gtest/gtest.h>

namespace platform::host {

namespace {

TEST(Keys, EveryKeyHasAVirtualKey)
{
    const std::pair<SDL_Keycode, WPARAM> cases[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_SPACE, VK_SPACE},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_LALT, VK_MENU},
        {SDLK_RALT, VK_MENU},
        {SDLK_F1, 0x70},
        {SDLK_F12, 0x7B},
        {SDLK_LEFT, 0x25},
        {SDLK_KP_0, 0x60},
        {SDLK_KP_9, 0x69},
        {SDLK_LSHIFT, 0x10},
        {SDLK_RCTRL, 0x11},
        {SDLK_AUDIOPLAY, 0x88}, // no Windows name: still a key
    };
    for (const auto& [key, vk] : cases)
        EXPECT_EQ(VirtualKey(key), vk) << "SDL key " << key;
}

} // namespace
} // namespace platform::host
