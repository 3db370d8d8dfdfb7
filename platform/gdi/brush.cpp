#include "platform/display.h"
#include "platform/gdi/surface.h"

#include <algorithm>

using namespace platform::gdi;

HGDIOBJ GetStockObject(int object)
{
    Objects& s = State();
    switch (object) {
    case BLACK_BRUSH: return s.stockBlackBrush;
    default: return nullptr;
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
    const int left = std::max(rect->left, 0), top = std::max(rect->top, 0);
    const int right = std::min(rect->right, s.width), bottom = std::min(rect->bottom, s.height);
    if (right <= left || bottom <= top)
        return 1;
    const uint8_t value = SolidValue(*dc, s, brush->colour);
    for (int y = top; y < bottom; ++y)
        std::fill(s.Row(y) + left, s.Row(y) + right, value);
    if (s.screen)
        platform::ActiveDisplay()->NotifyWrite(
            RECT{dc->area.left + left, dc->area.top + top, dc->area.left + right, dc->area.top + bottom});
    return 1;
}
