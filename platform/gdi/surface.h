// The pixels a DC draws on, seen as rows of bytes. Internal to platform/.
#pragma once

#include "platform/gdi/objects.h"

namespace platform::gdi {

struct Surface {
    uint8_t* bits = nullptr;        // a bitmap's pixels
    int stride = 0;                 // bytes from one of its rows to the next
    uint8_t* const* rows = nullptr; // the display's row table, for a screen DC
    int left = 0;                   // and where on the display the surface begins
    int top = 0;
    int width = 0;  // pixels a row
    int height = 0; // rows
    bool mono = false;
    bool screen = false;

    explicit operator bool() const { return bits || rows; }
    uint8_t* Row(int y) const { return rows ? rows[top + y] + left : bits + ptrdiff_t(y) * stride; }
    RECT Bounds() const { return RECT{0, 0, width, height}; }
    // Every drawing call reports here what it wrote, in the surface's
    // coordinates, so that the host's clock and recorder see each write to
    // the screen.
    void Wrote(const RECT& r) const;
    // Moves the pixels of a rectangle by (dx, dy) within it; what the move
    // uncovers keeps its pixels. Screen surfaces only.
    void Scroll(const RECT& r, int dx, int dy) const;
};

// The part of the display that a rectangle of it covers.
Surface ScreenSurface(const RECT& area);

// The surface of a DC: its selected bitmap (a memory DC always holds one,
// the stock bitmap at least), or for a screen DC the part of the display it
// covers.
inline Surface SurfaceOf(const Dc& dc)
{
    if (dc.screen)
        return ScreenSurface(dc.area);
    Bitmap& bitmap = *dc.bitmap.object;
    Surface s;
    s.bits = bitmap.bits.data();
    s.width = bitmap.width;
    s.height = bitmap.height;
    s.stride = bitmap.width;
    s.mono = bitmap.mono;
    return s;
}

// What a solid colour (text, a brush) writes into a surface: its index, or
// on a monochrome surface 1 where the colour is nearer white than black.
uint8_t SolidValue(const Dc& dc, const Surface& s, COLORREF colour);

} // namespace platform::gdi
