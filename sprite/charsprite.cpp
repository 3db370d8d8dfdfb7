/*
 * Makes a sprite's image by drawing one character into a bitmap of its own, through a temporary
 * memory device context.
 */
#include "sprite/not_null.h"
#include "sprite/sprite.h"

CCharSprite::CCharSprite(HDC hdc, HFONT hfont, unsigned char ch, COLORREF crText, HPALETTE hpalNew)
    : CSprite(nullptr, nullptr)
{
    CHECK_AT(NotNull(this), "this != 0", "MYSPRITE", 269);
    hpal = hpalNew;

    HDC hdcMem = CreateCompatibleDC(hdc);
    SelectPalette(hdcMem, hpal, FALSE);
    HFONT hfontOld = (HFONT)SelectObject(hdcMem, hfont);
    const COLORREF crOldText = SetTextColor(hdcMem, crText);
    // Text is drawn opaque by default, so this colour fills the cell around the glyph, and CSprite
    // later treats it as transparent.
    const COLORREF crOldBk = SetBkColor(hdcMem, crTransparent);

    TEXTMETRIC tm;
    GetTextMetrics(hdcMem, &tm);
    const short h = short(tm.tmHeight);
    int nWidth = 0;
    GetCharWidth(hdcMem, ch, ch, &nWidth);
    const short w = short(nWidth);

    // Made from hdc, since a new memory device context would give a monochrome bitmap.
    hbmImage = CreateCompatibleBitmap(hdc, w, h);
    CHECK_AT(hbmImage != nullptr, "hbmImage != 0", "MYSPRITE", 282);
    HBITMAP hbmOld = (HBITMAP)SelectObject(hdcMem, hbmImage);

    const char sz[1] = {char(ch)};
    TextOut(hdcMem, 0, 0, sz, 1);

    SetBkColor(hdcMem, crOldBk);
    SetTextColor(hdcMem, crOldText);
    SelectObject(hdcMem, hfontOld);
    // Deselected so that Show can select the image into its own context.
    SelectObject(hdcMem, hbmOld);
    DeleteDC(hdcMem);
}
