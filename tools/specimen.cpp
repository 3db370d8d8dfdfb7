// Draws a specimen of every face the saver uses, at the sizes it uses them,
// through the platform's own text rendering, into a PNG file.
//   dovrelin_specimen OUT.png [HEBREW.ttf]
#include "platform/display.h"
#include "platform/host/images/png.h"
#include "platform/win31.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The height goes to CreateFont as it stands. By the Windows convention a negative value asks for
// a character height, without internal leading, and a positive one for a cell height.
struct Sample {
    const char* face;
    int height;
    const char* text;
};

// Hebrew letters are the bytes 0x60 to 0x7A of the program's Hebrew font.
const Sample kSamples[] = {
    {"arial Narrow", -36, "The Sages said: ABC xyz 0123 ,.;:!?'\"-()"},
    {"Arial", -36, "Dovrelin -- Screen Saver \xA9 2026"},
    {"Arial", -16, "Proverbs 27:2 Ecclesiastes 7:1 Bava Metzia 59a \xA9"},
    {"Arial", -24, "Arial -24 (fallback for Hebrew)"},
};

// Returning 1 continues the enumeration and 0 stops it. EnumFontFamilies passes on the last return
// value, so main reads 0 as found. lParam carries the address of the caller's LOGFONT, filled only
// on a match.
int CALLBACK FindFace(const LOGFONT* lf, const TEXTMETRIC*, int, LPARAM lParam)
{
    if (std::strcmp(lf->lfFaceName, "dvhebrew") != 0)
        return 1;
    *reinterpret_cast<LOGFONT*>(lParam) = *lf;
    return 0;
}

void Draw(HDC hdc, HFONT font, int y, const char* text, COLORREF colour)
{
    HDC mem = hdc;
    HGDIOBJ old = SelectObject(mem, font);
    SetTextColor(mem, colour);
    SetBkColor(mem, RGB(0, 0, 0));
    TextOut(mem, 8, y, text, int(std::strlen(text)));
    // Callers delete the font after drawing, so it must not stay selected in the DC.
    SelectObject(mem, old);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: dovrelin_specimen OUT.png [HEBREW.ttf]\n");
        return 2;
    }
    // The default path is relative, so it depends on the working directory.
    const std::string hebrew = argc > 2 ? argv[2] : "resources/dvhebrew.ttf";
    platform::InstallDisplay(900, 380);
    HDC hdc = GetDC(nullptr);
    int y = 8;
    for (const Sample& s : kSamples) {
        HFONT font = CreateFont(s.height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, s.face);
        Draw(hdc, font, y, s.text, RGB(255, 255, 255));
        TEXTMETRIC tm;
        // Draw has put the previous font back, so this one is selected again to be measured.
        HGDIOBJ old = SelectObject(hdc, font);
        GetTextMetrics(hdc, &tm);
        SelectObject(hdc, old);
        // Step by the real cell height plus a gap of 8: a cell of 40 takes y from 8 to 56.
        y += tm.tmHeight + 8;
        DeleteObject(font);
    }
    if (AddFontResource(hebrew.c_str()) == 0) {
        std::fprintf(stderr, "dovrelin_specimen: cannot add the font %s\n", hebrew.c_str());
        return 2;
    }
    LOGFONT lf{};
    if (EnumFontFamilies(hdc, nullptr, FindFace, reinterpret_cast<LPARAM>(&lf)) != 0) {
        std::fprintf(stderr, "dovrelin_specimen: no family dvhebrew in %s\n", hebrew.c_str());
        return 2;
    }
    HFONT font = CreateFontIndirect(&lf);
    // The backquote is 0x60 and z is 0x7A, so this string covers all 27 Hebrew letters.
    const char letters[] = "`abcdefghijklmnopqrstuvwxyz";
    const char rest[] = "0123456789 .,;:!?-\"'() ABCXYZ";
    Draw(hdc, font, y, letters, RGB(255, 255, 255));
    // The step down relies on lfHeight being positive, as a cell height is; a negative one would
    // move this line up.
    Draw(hdc, font, y + lf.lfHeight + 6, rest, RGB(255, 255, 255));
    DeleteObject(font);
    RemoveFontResource(hebrew.c_str());
    ReleaseDC(nullptr, hdc);

    std::string error;
    if (!platform::host::WritePng(*platform::ActiveDisplay(), argv[1], error)) {
        std::fprintf(stderr, "dovrelin_specimen: %s\n", error.c_str());
        return 2;
    }
    return 0;
}
