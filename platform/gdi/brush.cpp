/*
 * Fills rectangles with a solid colour and hands out the one stock brush. A fill looks up its DC
 * and brush, cuts the rectangle to the surface, writes one byte a pixel and then reports the area
 * written.
 */
#include "platform/gdi/surface.h"
#include "platform/kernel/trace.h"
#include "platform/rect.h"

#include <algorithm>
#include <string>

using namespace platform::gdi;
using platform::Intersect;
using platform::IsEmpty;

HGDIOBJ GetStockObject(int object)
{
    Objects& s = State();
    switch (object) {
    case BLACK_BRUSH: return s.stockBlackBrush;
    default: platform::kernel::TraceUnsupported("GetStockObject of object " + std::to_string(object)); return nullptr;
    }
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH hbrush)
{
    const Dc* dc = FindDc(hdc);
    const Brush* brush = State().brushes.Find(FromHandle(hbrush));
    if (!dc || !brush || !rect)
        return 0;
    const Surface s = SurfaceOf(*dc);
    if (!s)
        return 0;
    const RECT r = Intersect(*rect, s.Bounds());
    // A rectangle wholly outside the surface counts as success, with no write to report.
    if (IsEmpty(r))
        return 1;
    const uint8_t value = SolidValue(*dc, s, brush->colour);
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(s.Row(y) + r.left, s.Row(y) + r.right, value);
    s.Wrote(r);
    return 1;
}
