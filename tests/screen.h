// A small emulated screen for tests, with helpers to make and read bitmaps.
#pragma once

#include "platform/display.h"
#include "platform/win31.h"

#include <ostream>
#include <vector>

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A rectangle as failures show it.
inline void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

class TestScreen {
public:
    TestScreen(int width, int height)
    {
        platform::InstallDisplay(width, height);
        hdc = GetDC(nullptr);
    }
    ~TestScreen()
    {
        ReleaseDC(nullptr, hdc);
        platform::RemoveDisplay();
    }
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;

    platform::Display& display() { return *platform::ActiveDisplay(); }
    uint8_t At(int x, int y) { return display().Row(y)[x]; }
    void Set(int x, int y, uint8_t v) { display().Row(y)[x] = v; }
    // Fills the screen with a pattern in which neighbouring pixels differ.
    void FillPattern()
    {
        for (int y = 0; y < display().Height(); ++y)
            for (int x = 0; x < display().Width(); ++x)
                Set(x, y, uint8_t(1 + (x * 7 + y * 13) % 200));
    }
    std::vector<uint8_t> Snapshot() { return display().Pixels(); }

    HDC hdc;
};

// Bits of a bitmap, one value a pixel, rows top to bottom.
inline std::vector<uint8_t> ReadPixels(HBITMAP hbm)
{
    BITMAP bm;
    GetObject(hbm, sizeof bm, &bm);
    std::vector<uint8_t> raw(size_t(bm.bmWidthBytes) * size_t(bm.bmHeight));
    GetBitmapBits(hbm, LONG(raw.size()), raw.data());
    std::vector<uint8_t> pixels;
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x) {
            const uint8_t* row = raw.data() + y * bm.bmWidthBytes;
            pixels.push_back(bm.bmBitsPixel == 1 ? uint8_t((row[x / 8] >> (7 - x % 8)) & 1) : row[x]);
        }
    return pixels;
}

inline void WritePixels(HBITMAP hbm, const std::vector<uint8_t>& pixels)
{
    BITMAP bm;
    GetObject(hbm, sizeof bm, &bm);
    std::vector<uint8_t> raw(size_t(bm.bmWidthBytes) * size_t(bm.bmHeight), 0);
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x) {
            const uint8_t v = pixels[size_t(y * bm.bmWidth + x)];
            uint8_t* row = raw.data() + y * bm.bmWidthBytes;
            if (bm.bmBitsPixel == 1)
                row[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
            else
                row[x] = v;
        }
    SetBitmapBits(hbm, DWORD(raw.size()), raw.data());
}

// A colour bitmap compatible with the screen holding the given pixels.
inline HBITMAP MakeColourBitmap(HDC screen, int w, int h, const std::vector<uint8_t>& pixels)
{
    HBITMAP hbm = CreateCompatibleBitmap(screen, w, h);
    WritePixels(hbm, pixels);
    return hbm;
}
