// The pixels a DC draws on, seen as rows of bytes. Internal to platform/.
#pragma once

#include "platform/gdi/objects.h"

namespace platform::gdi {

struct Surface {
    uint8_t* bits = nullptr;
    int width = 0;  // pixels a row
    int height = 0; // rows
    int stride = 0; // bytes from one row to the next
    bool mono = false;
    bool screen = false;

    uint8_t* Row(int y) const { return bits + ptrdiff_t(y) * stride; }
};

// The surface of a DC: its selected bitmap, or for a screen DC the part of
// the display it covers. Empty when the DC has nothing to draw on.
Surface SurfaceOf(const Dc& dc);

} // namespace platform::gdi
