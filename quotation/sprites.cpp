/*
 * Renders the texts of a quotation record, one sprite a character, and looks up the font for the
 * Hebrew ones. CreateSprites loads the record's three colours into the palette, then goes through
 * the English, Hebrew and source texts with one device context, making a font for each and
 * deleting it afterwards. The Hebrew font comes from CreateFontByFace, whose enumeration calls
 * FontFamilyProc; the two share lfFound, which holds the match.
 */
#include "quotation/quotation.h"

#include <cstring>

LOGFONT lfFound;

namespace {

// AnimatePalette changes just the entries marked PC_RESERVED, so the flag goes in again with each
// new colour to keep the entry open for the next record.
PALETTEENTRY EntryOf(COLORREF cr) { return PALETTEENTRY{GetRValue(cr), GetGValue(cr), GetBValue(cr), PC_RESERVED}; }

HFONT CreateFontOfHeight(short nHeight, LPCSTR lpszFace)
{
    // A negative height asks for the height of the characters without the internal leading, so the
    // rows of a line can outnumber nHeight.
    return CreateFont(-nHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, lpszFace);
}

} // namespace

// The sprite arrays must already have room, since this method only fills them by index.
void Quotation::CreateSprites(HWND hwndNew, HPALETTE hpal, short nEnglishHeightNew, short nHebrewHeightNew,
                              short nSourceHeightNew)
{
    hwnd = hwndNew;
    nEnglishHeight = nEnglishHeightNew;
    nHebrewHeight = nHebrewHeightNew;
    nSourceHeight = nSourceHeightNew;

    // The colours change before anything is rendered with them.
    const PALETTEENTRY pe[3] = {EntryOf(crEnglish), EntryOf(crHebrew), EntryOf(crSource)};
    // Entries 0, 1 and 2 are the ones that PALETTEINDEX names below, so the order in pe must stay
    // English, Hebrew, source.
    AnimatePalette(hpal, 0, 3, pe);

    HFONT hfont = CreateFontOfHeight(nEnglishHeight, szFontEnglish);
    HDC hdc = GetDC(hwnd);
    SelectPalette(hdc, hpal, FALSE);
    RealizePalette(hdc);

    short nLine = 0, n = 0;
    // n runs on across the lines, which makes the array flat: with lines "ab" and "cd", 'c' gets
    // index 2.
    while (nLine < nEnglishLines && n < nEnglishSprites) {
        for (short c = 0; c < short(std::strlen(szTextEnglish[nLine])); c++) {
            pcsprEnglish[n] =
                new CCharSprite(hdc, hfont, static_cast<unsigned char>(szTextEnglish[nLine][c]), PALETTEINDEX(0), hpal);
            n++;
            CHECK_AT(pcsprEnglish[n - 1]->Validate() == TRUE, "pcsprEnglish[n-1]->Validate() == TRUE", "DOVRELIN", 142);
        }
        nLine++;
    }
    // The loop ends as soon as either count is reached; these two checks demand that both were.
    CHECK_AT(nLine == nEnglishLines, "nLine == nEnglishLines", "DOVRELIN", 144);
    CHECK_AT(n == nEnglishSprites, "n == nEnglishSprites", "DOVRELIN", 145);
    // The sprites keep bitmaps, not the font, and their constructor has already selected it out of
    // its own device context.
    DeleteObject(hfont);

    hfont = CreateFontByFace(GetWindowInstance(hwnd), hdc, szFontHebrew);
    nLine = 0;
    n = 0;
    while (nLine < nHebrewLines && n < nHebrewSprites) {
        for (short c = 0; c < short(std::strlen(szTextHebrew[nLine])); c++) {
            pcsprHebrew[n] =
                new CCharSprite(hdc, hfont, static_cast<unsigned char>(szTextHebrew[nLine][c]), PALETTEINDEX(1), hpal);
            n++;
            CHECK_AT(pcsprHebrew[n - 1]->Validate() == TRUE, "pcsprHebrew[n-1]->Validate() == TRUE", "DOVRELIN", 154);
        }
        nLine++;
    }
    CHECK_AT(nLine == nHebrewLines, "nLine == nHebrewLines", "DOVRELIN", 156);
    CHECK_AT(n == nHebrewSprites, "n == nHebrewSprites", "DOVRELIN", 157);
    DeleteObject(hfont);

    hfont = CreateFontOfHeight(nSourceHeight, szFontSource);
    n = 0;
    for (short c = 0; c < short(std::strlen(szTextSource)); c++) {
        pcsprSource[n] =
            new CCharSprite(hdc, hfont, static_cast<unsigned char>(szTextSource[c]), PALETTEINDEX(2), hpal);
        n++;
        CHECK_AT(pcsprSource[n - 1]->Validate() == TRUE, "pcsprSource[n-1]->Validate() == TRUE", "DOVRELIN", 163);
    }
    DeleteObject(hfont);

    ReleaseDC(hwnd, hdc);
}

HFONT CreateFontByFace(HINSTANCE hInstance, HDC hdc, LPCSTR lpszFace)
{
    FONTENUMPROC lpfnFontFamilyProc = (FONTENUMPROC)MakeProcInstance((FARPROC)FontFamilyProc, hInstance);
    // The result is what the callback returned last: 0 when it stopped at a match, and only then
    // is lfFound read. Otherwise Arial at 24 stands in.
    const int r = EnumFontFamilies(hdc, nullptr, lpfnFontFamilyProc, (LPARAM)lpszFace);
    FreeProcInstance((FARPROC)lpfnFontFamilyProc);
    if (r == 0)
        return CreateFontIndirect(&lfFound);
    return CreateFont(-24, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "arial");
}

int CALLBACK FontFamilyProc(const LOGFONT* lpLogFont, const TEXTMETRIC*, int, LPARAM lParam)
{
    // The comparison is exact, upper and lower case included; 1 asks for the next family, 0 ends
    // the enumeration.
    if (std::strcmp(lpLogFont->lfFaceName, (LPCSTR)lParam) != 0)
        return 1;
    lfFound = *lpLogFont;
    return 0;
}
