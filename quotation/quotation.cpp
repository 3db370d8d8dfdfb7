#include "quotation/quotation.h"

#include <cstring>

namespace {

// fgets as a DOS text-mode stream reads: CR bytes are dropped and a Ctrl-Z
// byte ends the file, so CR LF and LF files read alike. At the end of the
// stream nothing is stored and the result is null.
char* ReadLine(char* sz, int nSize, FILE* file)
{
    int n = 0;
    while (n < nSize - 1) {
        const int ch = std::getc(file);
        if (ch == EOF)
            break;
        if (ch == 0x1A) {
            std::ungetc(ch, file); // the end stays the end
            break;
        }
        if (ch == '\r')
            continue;
        sz[n++] = char(ch);
        if (ch == '\n')
            break;
    }
    if (n == 0)
        return nullptr;
    sz[n] = '\0';
    return sz;
}

// Replaces the last newline of a line read by the terminating zero.
void CutNewline(char* sz)
{
    if (char* p = std::strrchr(sz, '\n'))
        *p = '\0';
}

// The red, green and blue that the count and colour lines are scanned into:
// one set for the whole record, so a component a line leaves out keeps the
// value the scan before it read.
struct Components {
    unsigned short r = 0, g = 0, b = 0;
    COLORREF Colour() const { return RGB(BYTE(r & 0xFF), BYTE(g & 0xFF), BYTE(b & 0xFF)); }
};

// A count outside 0 to 4 keeps the rows that were stored: none for a
// negative count, four for a larger one.
short RowsKept(short nCount) { return nCount < 0 ? 0 : nCount > 4 ? 4 : nCount; }

short Length(const char* sz) { return short(std::strlen(sz)); }

// The face line, the count line and the text rows of one language.
void ReadLanguage(FILE* fileInp, Components& rgb, char* szFont, short& nLines, COLORREF& cr, char szText[4][80])
{
    ReadLine(szFont, 63, fileInp);
    CutNewline(szFont);
    char szScratch[128] = "";
    ReadLine(szScratch, 127, fileInp);
    std::sscanf(szScratch, "%hd%hu%hu%hu", &nLines, &rgb.r, &rgb.g, &rgb.b);
    cr = rgb.Colour();
    nLines = RowsKept(nLines);
    for (short i = 0; i < nLines; i++) {
        ReadLine(szText[i], 79, fileInp);
        CutNewline(szText[i]);
    }
}

} // namespace

Quotation::Quotation(FILE* fileInp)
    : hwnd(nullptr), pcsprEnglish(nullptr), pcsprHebrew(nullptr), pcsprSource(nullptr), szFontEnglish{},
      nEnglishHeight(0), nEnglishLines(0), crEnglish(0), szTextEnglish{}, nEnglishSprites(0), szFontHebrew{},
      nHebrewHeight(0), nHebrewLines(0), crHebrew(0), szTextHebrew{}, nHebrewSprites(0), szFontSource{},
      nSourceHeight(0), crSource(0), szTextSource{}, nSourceSprites(0), bValid(0)
{
    char szMarker[128] = "";

    // The end line, or the end of a stream that has none, sends the reader
    // back to the first record.
    if (!ReadLine(szMarker, 127, fileInp) || std::strncmp(szMarker, "END", 3) == 0) {
        std::fseek(fileInp, 0L, SEEK_SET);
        szMarker[0] = '\0';
        ReadLine(szMarker, 127, fileInp);
    }
    if (std::strncmp(szMarker, "NEW", 3) != 0) {
        bValid = 0;
        return;
    }

    Components rgb;
    ReadLanguage(fileInp, rgb, szFontEnglish, nEnglishLines, crEnglish, szTextEnglish);
    ReadLanguage(fileInp, rgb, szFontHebrew, nHebrewLines, crHebrew, szTextHebrew);

    ReadLine(szFontSource, 63, fileInp);
    CutNewline(szFontSource);
    char szScratch[128] = "";
    ReadLine(szScratch, 127, fileInp);
    std::sscanf(szScratch, "%hu%hu%hu", &rgb.r, &rgb.g, &rgb.b);
    crSource = rgb.Colour();
    ReadLine(szTextSource, 79, fileInp);
    CutNewline(szTextSource);

    nEnglishSprites = 0;
    for (short i = 0; i < nEnglishLines; i++)
        nEnglishSprites = short(nEnglishSprites + Length(szTextEnglish[i]));
    pcsprEnglish = new CCharSprite*[size_t(nEnglishSprites)]();
    nHebrewSprites = 0;
    for (short i = 0; i < nHebrewLines; i++)
        nHebrewSprites = short(nHebrewSprites + Length(szTextHebrew[i]));
    pcsprHebrew = new CCharSprite*[size_t(nHebrewSprites)]();
    nSourceSprites = Length(szTextSource);
    pcsprSource = new CCharSprite*[size_t(nSourceSprites)]();

    bValid = 1;
}

Quotation::~Quotation()
{
    // Each sprite is deleted as the CCharSprite it is: CSprite's destructor
    // is not virtual.
    for (short n = 0; n < nEnglishSprites; n++)
        delete pcsprEnglish[n];
    delete[] pcsprEnglish;
    for (short n = 0; n < nHebrewSprites; n++)
        delete pcsprHebrew[n];
    delete[] pcsprHebrew;
    for (short n = 0; n < nSourceSprites; n++)
        delete pcsprSource[n];
    delete[] pcsprSource;
}

short Quotation::GetLineCount(Type type)
{
    switch (type) {
    case TYPE_ENGLISH: return nEnglishLines;
    case TYPE_HEBREW: return nHebrewLines;
    case TYPE_SOURCE: return 1;
    default: return 0;
    }
}

short Quotation::GetLineCharCount(Type type, short nLine)
{
    switch (type) {
    case TYPE_ENGLISH: return nLine >= 0 && nLine < nEnglishLines ? Length(szTextEnglish[nLine]) : 0;
    case TYPE_HEBREW: return nLine >= 0 && nLine < nHebrewLines ? Length(szTextHebrew[nLine]) : 0;
    case TYPE_SOURCE: return Length(szTextSource);
    default: return 0;
    }
}

short Quotation::GetCharCount(Type type)
{
    switch (type) {
    case TYPE_ENGLISH: return nEnglishSprites;
    case TYPE_HEBREW: return nHebrewSprites;
    case TYPE_SOURCE: return nSourceSprites;
    default: return 0;
    }
}

CCharSprite* Quotation::GetSprite(Type type, short nLine, short nChar)
{
    if (type == TYPE_SOURCE)
        nLine = 0;
    if (nLine < 0 || nLine >= GetLineCount(type))
        return nullptr;
    if (nChar < 0 || nChar >= GetLineCharCount(type, nLine))
        return nullptr;
    short k = nChar;
    for (short i = 0; i < nLine; i++)
        k = short(k + GetLineCharCount(type, i));
    return GetSpriteAt(type, k);
}

CCharSprite* Quotation::GetSpriteAt(Type type, short n)
{
    if (n < 0)
        return nullptr;
    switch (type) {
    case TYPE_ENGLISH: return n < nEnglishSprites ? pcsprEnglish[n] : nullptr;
    case TYPE_HEBREW: return n < nHebrewSprites ? pcsprHebrew[n] : nullptr;
    case TYPE_SOURCE: return n < nSourceSprites ? pcsprSource[n] : nullptr;
    default: return nullptr;
    }
}

short Quotation::GetLineWidth(Type type, short nLine)
{
    short nWidth = 0;
    for (short c = short(GetLineCharCount(type, nLine) - 1); c >= 0; c--)
        nWidth = short(nWidth + GetSprite(type, nLine, c)->GetWidth());
    return nWidth;
}

short Quotation::GetLineHeight(Type type, short nLine)
{
    short nHeight = 0;
    for (short c = short(GetLineCharCount(type, nLine) - 1); c >= 0; c--) {
        const short h = GetSprite(type, nLine, c)->GetHeight();
        const short nAbs = short(h < 0 ? -h : h);
        if (nAbs > nHeight)
            nHeight = nAbs;
    }
    return nHeight;
}
