// Sprites: rectangular bitmaps drawn transparently (black does not show)
// that keep the screen under themselves and move without flicker.
#pragma once

#include "platform/win31.h"

class CSprite {
public:
    CSprite(HPALETTE hpalNew, HBITMAP hbmNew);
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    BOOL Validate();
    HBITMAP SetImage(HBITMAP hbmNew);
    short GetWidth();
    short GetHeight();
    void SaveBackground(HDC hdc);
    void Show(HDC hdc, short xNew, short yNew);
    void MoveTo(HDC hdc, short xNew, short yNew);
    void GlideTo(HDC hdc, short xTarget, short yTarget, short nSteps);

protected:
    short xOld;
    short yOld;
    short x;
    short y;
    COLORREF crTransparent;
    HPALETTE hpal;
    HBITMAP hbmImage;
    HBITMAP hbmBackground;
};

// The sprite of one character, rendered in a font and colour on black.
class CCharSprite : public CSprite {
public:
    CCharSprite(HDC hdc, HFONT hfont, unsigned char ch, COLORREF crText, HPALETTE hpalNew);
};
