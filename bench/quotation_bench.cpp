/*
 * Reads through the file once to find the record with the most characters, then times reading that
 * record again and building its sprites. The offset kept from the first pass links the two halves.
 * The display, window, palette and font are set up once and shared by the iterations, so their
 * cost stays out of the figure.
 */
#include "platform/display.h"
#include "platform/testing.h"
#include "quotation/quotation.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Reading and building every sprite of the shipped record with the most
// characters, its fonts already loaded.
void BuildLongestRecord(benchmark::State& state)
{
    platform::InstallDisplay(640, 480);
    HWND hwnd = platform::CreateTestWindow(reinterpret_cast<HINSTANCE>(uintptr_t(1)));
    // LOGPALETTE ends in an array of one entry; the two in more lie right behind it, which gives
    // CreatePalette the three entries that the count promises.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } lp = {{0x300, 3, {{255, 0, 0, PC_RESERVED}}}, {{0, 255, 0, PC_RESERVED}, {255, 255, 0, PC_RESERVED}}};
    HPALETTE hpal = CreatePalette(&lp.head);
    AddFontResource(DOVRELIN_SOURCE_DIR "/resources/dvhebrew.ttf");
    FILE* file = std::fopen(DOVRELIN_SOURCE_DIR "/resources/quotations.inp", "r");

    long longest = 0;
    int most = -1;
    for (int i = 0; i < 27; ++i) {
        // The offset has to be taken before the constructor moves the file on. On a tie the
        // earlier record stays.
        const long at = std::ftell(file);
        Quotation q(file);
        const int n = q.GetCharCount(TYPE_ENGLISH) + q.GetCharCount(TYPE_HEBREW) + q.GetCharCount(TYPE_SOURCE);
        if (n > most) {
            most = n;
            longest = at;
        }
    }
    for (auto _ : state) {
        std::fseek(file, longest, SEEK_SET);
        Quotation q(file);
        q.CreateSprites(hwnd, hpal, 36, 28, 16);
    }
    state.counters["characters"] = most;

    std::fclose(file);
    RemoveFontResource(DOVRELIN_SOURCE_DIR "/resources/dvhebrew.ttf");
    DeleteObject(hpal);
    platform::DestroyTestWindow(hwnd);
    platform::RemoveDisplay();
}
BENCHMARK(BuildLongestRecord)->Unit(benchmark::kMicrosecond);

} // namespace
