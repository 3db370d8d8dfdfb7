/*
 * Draws a bitmap over the screen and moves it without flicker, by composing each picture in memory
 * and copying it out whole. The methods share the position x, y and hbmBackground, the screen
 * contents that the sprite covers there. Show sets both and has to come before the first MoveTo,
 * which uses the saved background to restore the place it leaves. GlideTo is a series of MoveTo
 * calls.
 */
#include "sprite/sprite.h"
#include "sprite/not_null.h"

namespace {

// The sprite's size is its image's.
void ImageSize(HBITMAP hbm, short& w, short& h)
{
    BITMAP bm;
    GetObject(hbm, sizeof bm, &bm);
    w = short(bm.bmWidth);
    h = short(bm.bmHeight);
}

} // namespace

CSprite::CSprite(HPALETTE hpalNew, HBITMAP hbmNew)
    : xOld(0), yOld(0), x(0), y(0), crTransparent(RGB(0, 0, 0)), hpal(hpalNew), hbmImage(hbmNew), hbmBackground(nullptr)
{
}

// The sprite owns its two bitmaps but not the palette, which CreateSprites hands to many sprites
// at once.
CSprite::~CSprite()
{
    if (hbmBackground)
        DeleteObject(hbmBackground);
    if (hbmImage)
        DeleteObject(hbmImage);
}

BOOL CSprite::Validate() { return hbmImage != nullptr ? TRUE : FALSE; }

// Takes ownership of hbmNew and deletes the image held so far, so hbmNew must be a different
// bitmap. The saved background is not touched.
HBITMAP CSprite::SetImage(HBITMAP hbmNew)
{
    if (hbmImage)
        DeleteObject(hbmImage);
    hbmImage = hbmNew;
    return hbmImage;
}

short CSprite::GetWidth()
{
    CHECK_AT(NotNull(this), "this != 0", "MYSPRITE", 48);
    if (!hbmImage)
        return 0;
    short w, h;
    ImageSize(hbmImage, w, h);
    return w;
}

short CSprite::GetHeight()
{
    CHECK_AT(NotNull(this), "this != 0", "MYSPRITE", 59);
    if (!hbmImage)
        return 0;
    short w, h;
    ImageSize(hbmImage, w, h);
    return h;
}

// Copies the screen at x, y in the size of the image, so the position must be set and the sprite
// not yet drawn there.
void CSprite::SaveBackground(HDC hdc)
{
    CHECK_AT(NotNull(this), "this != 0", "MYSPRITE", 73);
    short w, h;
    ImageSize(hbmImage, w, h);

    HDC hdcMem = CreateCompatibleDC(hdc);
    SelectPalette(hdcMem, hpal, FALSE);
    if (hbmBackground)
        DeleteObject(hbmBackground);
    HBITMAP hbmNew = CreateCompatibleBitmap(hdc, w, h);
    HBITMAP hbmPrev = (HBITMAP)SelectObject(hdcMem, hbmNew);
    BitBlt(hdcMem, 0, 0, w, h, hdc, x, y, SRCCOPY);
    hbmBackground = hbmNew;
    SelectObject(hdcMem, hbmPrev);
    DeleteDC(hdcMem);
}

// Does not clear the place where the sprite stood before; that is the work of MoveTo.
void CSprite::Show(HDC hdc, short xNew, short yNew)
{
    CHECK_AT(NotNull(this), "this != 0", "MYSPRITE", 102);
    short w, h;
    ImageSize(hbmImage, w, h);

    xOld = x;
    yOld = y;
    x = xNew;
    y = yNew;
    // Has to come before the last BitBlt, or the sprite's own pixels would be saved as background.
    SaveBackground(hdc);

    HDC hdcImage = CreateCompatibleDC(hdc);
    SelectPalette(hdcImage, hpal, FALSE);
    HDC hdcMask = CreateCompatibleDC(hdc);
    SelectPalette(hdcMask, hpal, FALSE);
    HDC hdcWork = CreateCompatibleDC(hdc);
    SelectPalette(hdcWork, hpal, FALSE);
    const COLORREF crOldBk = SetBkColor(hdcImage, crTransparent);

    HBITMAP hbmWork = CreateCompatibleBitmap(hdc, w, h);
    // A new memory device context holds a monochrome bitmap, so this one is monochrome too, as the
    // mask requires.
    HBITMAP hbmMask = CreateCompatibleBitmap(hdcMask, w, h);

    HBITMAP hbmOldImage = (HBITMAP)SelectObject(hdcImage, hbmImage);
    HBITMAP hbmOldWork = (HBITMAP)SelectObject(hdcWork, hbmWork);
    HBITMAP hbmOldMask = (HBITMAP)SelectObject(hdcMask, hbmMask);

    // Copying colour to monochrome turns pixels of the source's background colour white and the
    // others black, which is why crTransparent was set on hdcImage.
    BitBlt(hdcMask, 0, 0, w, h, hdcImage, 0, 0, SRCCOPY);  // the mask
    BitBlt(hdcWork, 0, 0, w, h, hdc, x, y, SRCCOPY);       // what lies under the sprite
    // Under a black image pixel the mask is white: AND keeps the screen, and OR with black leaves
    // it so. Under a coloured one the mask is black: AND gives 0, and OR puts in the image's
    // colour.
    BitBlt(hdcWork, 0, 0, w, h, hdcMask, 0, 0, SRCAND);    // clear the image's pixels
    BitBlt(hdcWork, 0, 0, w, h, hdcImage, 0, 0, SRCPAINT); // paint them in
    BitBlt(hdc, x, y, w, h, hdcWork, 0, 0, SRCCOPY);       // one write to the screen

    // A bitmap cannot be deleted while it is selected, so the old ones go back first.
    SelectObject(hdcImage, hbmOldImage);
    SelectObject(hdcWork, hbmOldWork);
    SelectObject(hdcMask, hbmOldMask);
    SetBkColor(hdcImage, crOldBk);

    DeleteObject(hbmMask);
    DeleteObject(hbmWork);
    DeleteDC(hdcImage);
    DeleteDC(hdcMask);
    DeleteDC(hdcWork);
}

void CSprite::GlideTo(HDC hdc, short xTarget, short yTarget, short nSteps)
{
    CHECK_AT(NotNull(this), "this != 0", "MYSPRITE", 159);
    // Keeps the divisions below from dividing by zero.
    if (nSteps < 1)
        nSteps = 1;
    // The division drops the remainder, so the steps never overshoot. From 10 to 31 in 4 steps the
    // step is 5: the moves go to 15, 20, 25 and 30, and the last MoveTo below covers the missing
    // 1.
    const short stepX = short(short(xTarget - x) / nSteps);
    const short stepY = short(short(yTarget - y) / nSteps);
    for (short i = 0; i < nSteps; i++)
        MoveTo(hdc, short(x + stepX), short(y + stepY));
    if (x != xTarget || y != yTarget)
        MoveTo(hdc, xTarget, yTarget);
}

// Needs the background saved by Show or an earlier move. Where sprites overlap, the one shown last
// must leave first, because its background contains the others.
void CSprite::MoveTo(HDC hdc, short xNew, short yNew)
{
    CHECK_AT(NotNull(this), "this != 0", "MYSPRITE", 171);
    // Old place minus new: moving from 10 to 15 gives -5. The old rectangle then starts at column
    // -5 of the new one, and the new at column 5 of the old.
    const short dx = short(x - xNew);
    const short dy = short(y - yNew);
    x = xNew;
    y = yNew;

    HDC hdcImage = CreateCompatibleDC(hdc);
    SelectPalette(hdcImage, hpal, FALSE);
    HDC hdcMask = CreateCompatibleDC(hdc);
    SelectPalette(hdcMask, hpal, FALSE);
    HDC hdcWork = CreateCompatibleDC(hdc);
    SelectPalette(hdcWork, hpal, FALSE);
    HDC hdcNewBack = CreateCompatibleDC(hdc);
    SelectPalette(hdcNewBack, hpal, FALSE);
    HDC hdcOldBack = CreateCompatibleDC(hdc);
    SelectPalette(hdcOldBack, hpal, FALSE);
    const COLORREF crOldBk = SetBkColor(hdcImage, crTransparent);

    short w, h;
    ImageSize(hbmImage, w, h);

    HBITMAP hbmNewBack = CreateCompatibleBitmap(hdc, w, h);
    HBITMAP hbmMask = CreateCompatibleBitmap(hdcMask, w, h);
    HBITMAP hbmWork = CreateCompatibleBitmap(hdc, w, h);

    HBITMAP hbmOldImage = (HBITMAP)SelectObject(hdcImage, hbmImage);
    HBITMAP hbmOldNewBack = (HBITMAP)SelectObject(hdcNewBack, hbmNewBack);
    HBITMAP hbmOldOldBack = (HBITMAP)SelectObject(hdcOldBack, hbmBackground);
    HBITMAP hbmOldMask = (HBITMAP)SelectObject(hdcMask, hbmMask);
    HBITMAP hbmOldWork = (HBITMAP)SelectObject(hdcWork, hbmWork);

    BitBlt(hdcMask, 0, 0, w, h, hdcImage, 0, 0, SRCCOPY);                       // the mask
    BitBlt(hdcNewBack, 0, 0, w, h, hdc, x, y, SRCCOPY);                         // screen at the new place
    // Where the two rectangles overlap, the screen copy contains the sprite itself; the saved
    // background replaces those pixels, leaving what truly lies under the new place.
    BitBlt(hdcNewBack, dx, dy, w, h, hdcOldBack, 0, 0, SRCCOPY);                // minus our old picture
    // Must follow the line above, which still needs the clean background; from here on this bitmap
    // is the finished picture of the old place.
    BitBlt(hdcOldBack, short(-dx), short(-dy), w, h, hdcMask, 0, 0, SRCAND);    // old place: clear where we
    BitBlt(hdcOldBack, short(-dx), short(-dy), w, h, hdcImage, 0, 0, SRCPAINT); // now stand, and paint us
    BitBlt(hdcWork, 0, 0, w, h, hdcNewBack, 0, 0, SRCCOPY);
    BitBlt(hdcWork, 0, 0, w, h, hdcMask, 0, 0, SRCAND);
    BitBlt(hdcWork, 0, 0, w, h, hdcImage, 0, 0, SRCPAINT);
    BitBlt(hdc, x, y, w, h, hdcWork, 0, 0, SRCCOPY);                            // new place
    // x + dx is the old x again. Written second, this picture already includes the part of the
    // sprite that reaches into the old rectangle, so the overlap never goes blank.
    BitBlt(hdc, short(x + dx), short(y + dy), w, h, hdcOldBack, 0, 0, SRCCOPY); // old place

    xOld = x;
    yOld = y;

    SelectObject(hdcImage, hbmOldImage);
    SelectObject(hdcNewBack, hbmOldNewBack);
    SelectObject(hdcOldBack, hbmOldOldBack);
    SelectObject(hdcMask, hbmOldMask);
    SelectObject(hdcWork, hbmOldWork);
    SetBkColor(hdcImage, crOldBk);

    HBITMAP hbmOldBackground = hbmBackground;
    // The bitmap built for the new place becomes the saved background, ready for the next move.
    hbmBackground = hbmNewBack;
    DeleteObject(hbmOldBackground);
    DeleteObject(hbmMask);
    DeleteObject(hbmWork);

    DeleteDC(hdcImage);
    DeleteDC(hdcMask);
    DeleteDC(hdcWork);
    DeleteDC(hdcNewBack);
    DeleteDC(hdcOldBack);
}
