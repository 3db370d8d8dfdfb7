/*
 * Creates and frees device contexts and sets their colours. A new DC starts with stock objects,
 * and freeing one first takes back the marks it left on the objects it holds.
 */
#include "platform/gdi/objects.h"

namespace platform::gdi {

HDC NewDc(bool screen)
{
    Objects& s = State();
    auto [h, dc] = s.dcs.Allocate();
    *dc = Dc{};
    dc->screen = screen;
    dc->bitmap = screen ? nullptr : s.stockBitmap;
    dc->palette = s.stockPalette;
    dc->font = s.stockFont;
    // The stock font counts as selected from the start; FreeDc takes the count back from whatever
    // font the DC holds by then.
    if (Font* font = s.fonts.Find(FromHandle(dc->font)))
        ++font->selections;
    return ToHandle<HDC>(h);
}

void FreeDc(HDC hdc)
{
    Objects& s = State();
    Dc* dc = FindDc(hdc);
    if (!dc)
        return;
    // A bitmap marked as selected in another DC keeps its mark.
    if (Bitmap* bitmap = FindBitmap(dc->bitmap); bitmap && bitmap->selectedIn == hdc)
        bitmap->selectedIn = nullptr;
    if (Palette* palette = FindPalette(dc->palette))
        --palette->selections;
    if (Font* font = s.fonts.Find(FromHandle(dc->font)))
        --font->selections;
    s.dcs.Release(FromHandle(hdc));
}

} // namespace platform::gdi

using namespace platform::gdi;

HDC CreateCompatibleDC(HDC hdc)
{
    // Null is accepted; a given DC is only checked, since NewDc takes nothing from it.
    if (hdc && !FindDc(hdc))
        return nullptr;
    return NewDc(false);
}

BOOL DeleteDC(HDC hdc)
{
    Dc* dc = FindDc(hdc);
    if (!dc || dc->screen)
        return FALSE; // a DC of the display goes back through ReleaseDC
    FreeDc(hdc);
    return TRUE;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    Dc* dc = FindDc(hdc);
    if (!dc)
        return CLR_INVALID;
    const COLORREF previous = dc->bkColor;
    dc->bkColor = color;
    return previous;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    Dc* dc = FindDc(hdc);
    if (!dc)
        return CLR_INVALID;
    const COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}
