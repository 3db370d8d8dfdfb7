/*
 * Gives drawing code a clipped view of the display and reports its writes and scrolls back in
 * display coordinates. Without a display, while it is frozen, or when nothing of the area shows,
 * the surface is empty and tests false.
 */
#include "platform/gdi/surface.h"

#include "platform/display.h"
#include "platform/rect.h"

namespace platform::gdi {

Surface ScreenSurface(const RECT& area)
{
    Surface s;
    platform::Display* display = platform::ActiveDisplay();
    if (!display || display->Frozen())
        return s;
    const RECT shown = Intersect(area, RECT{0, 0, display->Width(), display->Height()});
    if (IsEmpty(shown))
        return s;
    s.rows = display->Rows();
    s.left = shown.left;
    s.top = shown.top;
    s.width = shown.right - shown.left;
    s.height = shown.bottom - shown.top;
    s.screen = true;
    return s;
}

void Surface::Wrote(const RECT& r) const
{
    if (screen && !IsEmpty(r))
        platform::ActiveDisplay()->NotifyWrite(Offset(r, left, top));
}

void Surface::Scroll(const RECT& r, int dx, int dy) const
{
    if (!screen)
        return;
    const RECT area = Intersect(r, Bounds());
    platform::Display* display = platform::ActiveDisplay();
    display->NotifyRead();
    const RECT moved = Offset(area, left, top);
    // When the display does not do the move, the area is reported as an ordinary write; Wrote
    // ignores an empty one.
    if (!IsEmpty(area) && display->Scroll(moved, dx, dy))
        display->NotifyScroll(moved, dx, dy);
    else
        Wrote(area);
}

} // namespace platform::gdi
