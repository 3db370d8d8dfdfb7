#include "presentation/presentation.h"

#include <new>

HPALETTE hpalQuotes = nullptr;
Quotation* quotTemp = nullptr;
short bFirstTime = 1;

namespace {

// Builds the record's sprites, scatters them and assembles the lines; gives
// up between phases as soon as input waits.
void PresentQuotation(HWND hwnd, HDC hdc, RECT rc)
{
    const short bottom = short(rc.bottom);
    quotTemp->CreateSprites(hwnd, hpalQuotes, 36, 28, 16);

    ScatterSprites(hwnd, TYPE_SOURCE);
    if (InputPending(hwnd))
        return;
    ScatterSprites(hwnd, TYPE_HEBREW);
    if (InputPending(hwnd))
        return;
    ScatterSprites(hwnd, TYPE_ENGLISH);
    if (InputPending(hwnd))
        return;

    // The block of lines is centred in the rows above the scatter band.
    short nTotal = quotTemp->GetLineHeight(TYPE_SOURCE, 0);
    for (short i = 0; i < quotTemp->GetLineCount(TYPE_ENGLISH); i++)
        nTotal = short(nTotal + quotTemp->GetLineHeight(TYPE_ENGLISH, i));
    for (short i = 0; i < quotTemp->GetLineCount(TYPE_HEBREW); i++)
        nTotal = short(nTotal + quotTemp->GetLineHeight(TYPE_HEBREW, i));
    short y = short(short(short(bottom - short(bottom / nBottomDivisor)) - nTotal) / 2);

    y = AssembleLines(hdc, TYPE_ENGLISH, y, rc);
    if (InputPending(hwnd))
        return;
    y = AssembleLines(hdc, TYPE_HEBREW, y, rc);
    if (InputPending(hwnd))
        return;
    AssembleLines(hdc, TYPE_SOURCE, y, rc);
}

} // namespace

void ResetPresentation()
{
    bFirstTime = 1;
    ResetScatterRandom();
    delete quotTemp;
    quotTemp = nullptr;
}

BOOL InputPending(HWND hwnd)
{
    MSG msg;
    if (PeekMessage(&msg, hwnd, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE))
        return TRUE;
    if (PeekMessage(&msg, hwnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
        return TRUE;
    return FALSE;
}

short ShowNextQuotation(HWND hwnd, FILE* fileInp)
{
    HDC hdc = GetDC(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);

    if (!bFirstTime)
        for (short i = 0; i < short(rc.bottom); i++)
            ScrollWindow(hwnd, 0, -1, nullptr, nullptr);
    bFirstTime = 0;
    ValidateRect(hwnd, nullptr);

    // Without memory for the record there is nothing to show this time; a
    // record that could not be read has nothing to build.
    quotTemp = new (std::nothrow) Quotation(fileInp);
    if (quotTemp && quotTemp->IsValid())
        PresentQuotation(hwnd, hdc, rc);

    ReleaseDC(hwnd, hdc);
    delete quotTemp;
    quotTemp = nullptr;
    return 1;
}
