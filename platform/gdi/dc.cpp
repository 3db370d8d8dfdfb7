/*
 * Makes and frees device contexts and sets their colours. A new one starts with the stock palette
 * and font, adding to their selection counts; FreeDc takes one from whichever palette and font are
 * selected by then, so code that changes a selection must keep the counts in step.
 */
#include "platform/gdi/objects.h"

namespace platform::gdi {

HDC NewDc(bool screen)
{
    Objects& s = State();
    auto [h, dc] = s.dcs.Allocate();
    if (!dc)
        return nullptr;
    // Field by field: a whole-struct copy or clear here takes a string
    // instruction, slow to start for one small DC.
    dc->screen = screen;
    dc->area = RECT{};
    dc->window = nullptr;
    dc->bitmap = screen ? Selection<HBITMAP, Bitmap>{} : s.stockBitmap;
    dc->palette = s.stockPalette;
    dc->font = s.stockFont;
    dc->bkColor = RGB(255, 255, 255);
    dc->textColor = RGB(0, 0, 0);
    ++dc->palette.object->selections;
    ++dc->font.object->selections;
    return ToHandle<HDC>(h);
}

void FreeDc(HDC hdc, Dc& dc)
{
    Objects& s = State();
    // New memory DCs share the stock bitmap without being entered in its selectedIn, so the mark
    // is cleared only when it names this DC.
    if (Bitmap* bitmap = dc.bitmap.object; bitmap && bitmap->selectedIn == hdc)
        bitmap->selectedIn = nullptr;
    --dc.palette.object->selections;
    --dc.font.object->selections;
    s.dcs.Release(FromHandle(hdc));
}

} // namespace platform::gdi

using namespace platform::gdi;

HDC CreateCompatibleDC(HDC hdc)
{
    // A null handle is accepted and also gives a memory DC; any other must name a live DC.
    if (hdc && !FindDc(hdc))
        return nullptr;
    return NewDc(false);
}

BOOL DeleteDC(HDC hdc)
{
    Dc* dc = FindDc(hdc);
    if (!dc || dc->screen)
        return FALSE; // a DC of the display goes back through ReleaseDC
    FreeDc(hdc, *dc);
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
