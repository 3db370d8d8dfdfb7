// What happens on a back end's screen, in terms free of any system's
// headers, so that a back end's own system calls can hand it over.
#pragma once

#include <cstdint>

namespace platform::host {

struct Event {
    enum class Kind { Key, MouseMove, MouseButton, Close };
    enum class Button { Left, Right, Middle };
    Kind kind = Kind::Close;
    uint16_t key = 0;  // Key: the Windows virtual-key code
    bool down = false; // Key, MouseButton
    bool alt = false;  // Key: with Alt held
    Button button = Button::Left;
    int x = 0, y = 0; // MouseMove, MouseButton: real pixels of the screen (see Placement)
};

// A real pixel where the pointer stands.
struct Spot {
    int x = 0;
    int y = 0;
};

} // namespace platform::host
