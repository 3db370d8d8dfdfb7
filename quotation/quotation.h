// One record of the quotation file in memory, with the character sprites of
// its English, Hebrew and source texts.
#pragma once

#include "platform/win31.h"
#include "sprite/sprite.h"

#include <cstdio>

typedef short Type;
const Type TYPE_ENGLISH = 1;
const Type TYPE_HEBREW = 2;
const Type TYPE_SOURCE = 3;

class Quotation {
public:
    explicit Quotation(FILE* fileInp);
    ~Quotation();
    Quotation(const Quotation&) = delete;
    Quotation& operator=(const Quotation&) = delete;

    void CreateSprites(HWND hwndNew, HPALETTE hpal, short nEnglishHeightNew, short nHebrewHeightNew,
                       short nSourceHeightNew);

    short GetLineCount(Type type);
    short GetLineCharCount(Type type, short nLine);
    short GetCharCount(Type type);
    CCharSprite* GetSprite(Type type, short nLine, short nChar);
    CCharSprite* GetSpriteAt(Type type, short n);
    short GetLineWidth(Type type, short nLine);
    short GetLineHeight(Type type, short nLine);

    // Whether a record was read: a marker line began with "NEW".
    BOOL IsValid() const { return bValid; }

private:
    HWND hwnd;
    CCharSprite** pcsprEnglish;
    CCharSprite** pcsprHebrew;
    CCharSprite** pcsprSource;

    char szFontEnglish[64];
    short nEnglishHeight;
    short nEnglishLines;
    COLORREF crEnglish;
    char szTextEnglish[4][80];
    short nEnglishSprites;

    char szFontHebrew[64];
    short nHebrewHeight;
    short nHebrewLines;
    COLORREF crHebrew;
    char szTextHebrew[4][80];
    short nHebrewSprites;

    char szFontSource[64];
    short nSourceHeight;
    COLORREF crSource;
    char szTextSource[80];
    short nSourceSprites;

    BOOL bValid;
};

// The logical font of the family that the last successful search found.
extern LOGFONT lfFound;

HFONT CreateFontByFace(HINSTANCE hInstance, HDC hdc, LPCSTR lpszFace);
int CALLBACK FontFamilyProc(const LOGFONT* lpLogFont, const TEXTMETRIC* lpTextMetric, int nFontType, LPARAM lParam);
