// The Windows virtual-key code for a key of the real keyboard.
#pragma once

#include "platform/win31.h"

#include <SDL_keycode.h>

namespace platform::host {

// Every key has one: a key without a Windows name of its own still counts
// as a key press.
WPARAM VirtualKey(SDL_Keycode key);

} // namespace platform::host
