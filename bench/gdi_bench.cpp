#include "platform/display.h"
#include "platform/testing.h"
#include "sprite/sprite.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// One MoveTo of a 20 x 40 character-sized sprite on a 640 x 480 screen:
// 10 BitBlts, 5 DCs and 3 bitmaps.
void SpriteMoveTo(benchmark::State& state)
{
    platform::InstallDisplay(640, 480);
    HDC hdc = GetDC(nullptr);
    CSprite sprite(nullptr, CreateCompatibleBitmap(hdc, 20, 40));
    sprite.Show(hdc, 100, 100);
    short x = 100;
    for (auto _ : state) {
        x = short(x == 100 ? 101 : 100);
        sprite.MoveTo(hdc, x, 100);
    }
    ReleaseDC(nullptr, hdc);
    platform::RemoveDisplay();
}
BENCHMARK(SpriteMoveTo);

// The saver's own glide step: a character of its 20-pixel font in the
// quotation's palette of reserved colours, on the 960 x 540 desktop of a
// 1080p screen, moving a pixel or two each way as a glide does. With an
// argument of 1, as in a live glide, where a frame's sleep and the rest of
// the system leave little of the move's memory in the core's own caches:
// 2 MiB of other memory is written between moves, and only the moves are
// timed.
void SaverSpriteMoveTo(benchmark::State& state)
{
    const bool cold = state.range(0) != 0;
    std::vector<uint8_t> other(cold ? 2 << 20 : 0);
    platform::InstallDisplay(960, 540);
    HWND hwnd = platform::CreateTestWindow(reinterpret_cast<HINSTANCE>(uintptr_t(1)));
    HDC hdc = GetDC(hwnd);
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } lp = {{0x300, 3, {{255, 0, 0, PC_RESERVED}}}, {{0, 255, 0, PC_RESERVED}, {255, 255, 0, PC_RESERVED}}};
    HPALETTE hpal = CreatePalette(&lp.head);
    HPALETTE hpalOld = SelectPalette(hdc, hpal, FALSE);
    RealizePalette(hdc);
    HFONT font = CreateFont(-20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "arial");
    {
        CCharSprite sprite(hdc, font, 'e', PALETTEINDEX(0), hpal);
        sprite.Show(hdc, 400, 300);
        short x = 400, y = 300;
        for (auto _ : state) {
            x = short(x == 400 ? 402 : 400);
            y = short(y == 300 ? 299 : 300);
            for (size_t i = 0; i < other.size(); i += 64)
                ++other[i];
            benchmark::ClobberMemory();
            const auto start = std::chrono::steady_clock::now();
            sprite.MoveTo(hdc, x, y);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["width"] = sprite.GetWidth();
        state.counters["height"] = sprite.GetHeight();
    }
    DeleteObject(font);
    SelectPalette(hdc, hpalOld, FALSE);
    DeleteObject(hpal);
    ReleaseDC(hwnd, hdc);
    platform::DestroyTestWindow(hwnd);
    platform::RemoveDisplay();
}
BENCHMARK(SaverSpriteMoveTo)->Arg(0)->Arg(1)->UseManualTime();

// A whole-screen copy into a bitmap, against a plain memcpy of the same bytes.
void ScreenToBitmapCopy(benchmark::State& state)
{
    platform::InstallDisplay(640, 480);
    HDC hdc = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP hbm = CreateCompatibleBitmap(hdc, 640, 480);
    HGDIOBJ old = SelectObject(mem, hbm);
    for (auto _ : state)
        BitBlt(mem, 0, 0, 640, 480, hdc, 0, 0, SRCCOPY);
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
    SelectObject(mem, old);
    DeleteObject(hbm);
    DeleteDC(mem);
    ReleaseDC(nullptr, hdc);
    platform::RemoveDisplay();
}
BENCHMARK(ScreenToBitmapCopy);

void MemcpyOfAScreen(benchmark::State& state)
{
    std::vector<uint8_t> from(640 * 480, 1), to(640 * 480);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(MemcpyOfAScreen);

// One character sprite of a 36-pixel font, its face already loaded.
void CharSprite36(benchmark::State& state)
{
    platform::InstallDisplay(640, 480);
    HDC hdc = GetDC(nullptr);
    HFONT font = CreateFont(-36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "arial Narrow");
    delete new CCharSprite(hdc, font, 'W', PALETTEINDEX(0), nullptr); // loads the face and glyph
    for (auto _ : state)
        delete new CCharSprite(hdc, font, 'W', PALETTEINDEX(0), nullptr);
    DeleteObject(font);
    ReleaseDC(nullptr, hdc);
    platform::RemoveDisplay();
}
BENCHMARK(CharSprite36);

} // namespace

BENCHMARK_MAIN();
