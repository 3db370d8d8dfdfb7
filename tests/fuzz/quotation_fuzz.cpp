// libFuzzer target: any bytes as a quotation file. Through the check of a
// user's file and through the saver's record reader, record after record as
// the cycles read them (the end line sends it back to the start); and a file
// the check passes must build every record's sprites without tripping a
// diagnostic check, as --quotes promises. The same bytes as a file written in
// UTF-8 are made into the saver's format: whole blocks of 512 bytes, each
// problem at a line of its own, in line order.
#include "platform/display.h"
#include "platform/testing.h"
#include "quotation/quotation.h"
#include "quotes/check.h"
#include "quotes/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

HWND g_hwnd;
HPALETTE g_hpal;
std::bitset<256> g_glyphs;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::InstallDisplay(640, 480);
    g_hwnd = platform::CreateTestWindow(reinterpret_cast<HINSTANCE>(uintptr_t(1)));
    const struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } lp = {{0x300, 3, {{255, 0, 0, PC_RESERVED}}}, {{0, 255, 0, PC_RESERVED}, {255, 255, 0, PC_RESERVED}}};
    g_hpal = CreatePalette(&lp.head);
    AddFontResource(DOVRELIN_SOURCE_DIR "/resources/dvhebrew.ttf");
    HFONT hfont = CreateFont(-28, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, SYMBOL_CHARSET, 0, 0, 0, 0, "dvhebrew");
    for (int b = 0; b < 256; ++b)
        g_glyphs[size_t(b)] = platform::GlyphIndex(hfont, uint8_t(b)) != 0;
    DeleteObject(hfont);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const quotes::QuotationCheck check = quotes::CheckQuotations(bytes, g_glyphs);
    const quotes::Utf8Conversion made = quotes::QuotationsFromUtf8(bytes);
    if (made.file.size() % 512 != 0 ||
        std::adjacent_find(made.problems.begin(), made.problems.end(),
                           [](const auto& a, const auto& b) { return a.line >= b.line; }) != made.problems.end())
        __builtin_trap();

    if (bytes.empty())
        return 0; // a stream needs at least one byte
    FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
    if (!file)
        return 0;
    for (int i = 0; i < 40; ++i) {
        Quotation quotation(file);
        for (Type type : {TYPE_ENGLISH, TYPE_HEBREW, TYPE_SOURCE})
            for (short line = -1; line <= quotation.GetLineCount(type); ++line)
                (void)quotation.GetLineCharCount(type, line);
        if (!check.Refused())
            quotation.CreateSprites(g_hwnd, g_hpal, 36, 28, 16);
    }
    std::fclose(file);
    return 0;
}
