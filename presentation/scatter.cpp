#include "presentation/presentation.h"

short nBottomDivisor = 8;

namespace {

// The generator's one state for the whole process; never seeded, so every
// run from the start scatters alike (the host may set it to go on from where
// an earlier run stopped).
uint32_t ulScatterState = 1;

// A sprite's random place in the bottom band: x across the client area, y
// from the band's top down to the bottom edge, kept above that edge.
void Place(CSprite* pcspr, const RECT& rc, short& x, short& y)
{
    const short right = short(rc.right), bottom = short(rc.bottom);
    const short w = pcspr->GetWidth(), h = pcspr->GetHeight();
    const int32_t r1 = ScatterRandom();
    x = short((r1 * int32_t(short(right - w))) / 32768);
    const short band = short(bottom / nBottomDivisor);
    const int32_t r2 = ScatterRandom();
    const short d = short((r2 * int32_t(band)) / 32768);
    y = short(bottom - d);
    if (short(y + h) > bottom)
        y = short(bottom - h);
}

} // namespace

short ScatterRandom()
{
    ulScatterState = ulScatterState * 22695477u + 1u;
    return short((ulScatterState >> 16) & 0x7FFF);
}

void ResetScatterRandom() { ulScatterState = 1; }

uint32_t ScatterRandomState() { return ulScatterState; }

void SetScatterRandomState(uint32_t ulState) { ulScatterState = ulState; }

void ScatterSprites(HWND hwnd, Type type)
{
    HDC hdc = GetDC(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    short nTotal = 0;
    short x, y;

    if (type == TYPE_ENGLISH || type == TYPE_SOURCE) {
        // Last character first: the first one ends on top.
        for (short index = short(quotTemp->GetCharCount(type) - 1); index >= 0; index--) {
            CCharSprite* pcspr = quotTemp->GetSpriteAt(type, index);
            CHECK_AT(pcspr != nullptr, "pcspr != 0", "DOVSAVER", 237);
            Place(pcspr, rc, x, y);
            pcspr->Show(hdc, x, y);
            nTotal++;
        }
    } else if (type == TYPE_HEBREW) {
        // Last line first; within a line, the first character first.
        for (short line = short(quotTemp->GetLineCount(type) - 1); line >= 0; line--)
            for (short ch = 0; ch < quotTemp->GetLineCharCount(type, line); ch++) {
                CCharSprite* pcspr = quotTemp->GetSprite(type, line, ch);
                CHECK_AT(pcspr != nullptr, "pcspr != 0", "DOVSAVER", 256);
                Place(pcspr, rc, x, y);
                pcspr->Show(hdc, x, y);
                nTotal++;
            }
    }
    ReleaseDC(hwnd, hdc);
    CHECK_AT(nTotal == quotTemp->GetCharCount(type), "nTotal == quotTemp->GetCharCount(Type)", "DOVSAVER", 271);
}

short AssembleLines(HDC hdc, Type type, short y, RECT rc)
{
    const short right = short(rc.right);
    if (type == TYPE_ENGLISH || type == TYPE_SOURCE) {
        for (short line = 0; line < quotTemp->GetLineCount(type); line++) {
            const short n = quotTemp->GetLineCharCount(type, line);
            const short w = quotTemp->GetLineWidth(type, line);
            short x = short(short(right - w) / 2);
            for (short ch = 0; ch < n; ch++) {
                CCharSprite* pcspr = quotTemp->GetSprite(type, line, ch);
                CHECK_AT(pcspr != nullptr, "pcspr != 0", "DOVSAVER", 286);
                pcspr->GlideTo(hdc, x, y, 5);
                x = short(x + pcspr->GetWidth());
            }
            y = short(y + quotTemp->GetLineHeight(type, line));
        }
    } else if (type == TYPE_HEBREW) {
        // From the right end of the line: the last stored character flies first.
        for (short line = 0; line < quotTemp->GetLineCount(type); line++) {
            const short n = quotTemp->GetLineCharCount(type, line);
            const short w = quotTemp->GetLineWidth(type, line);
            short x = short(right - short(short(right - w) / 2));
            for (short ch = short(n - 1); ch >= 0; ch--) {
                CCharSprite* pcspr = quotTemp->GetSprite(type, line, ch);
                x = short(x - pcspr->GetWidth());
                pcspr->GlideTo(hdc, x, y, 5);
            }
            y = short(y + quotTemp->GetLineHeight(type, line));
        }
    }
    return y;
}
