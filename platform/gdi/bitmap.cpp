#include "platform/gdi/objects.h"

#include <algorithm>

using namespace platform::gdi;

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    const Dc* dc = FindDc(hdc);
    if (!dc || width < 0 || height < 0 || width > 32767 || height > 32767)
        return nullptr;
    // A memory DC that still holds a monochrome bitmap makes monochrome ones.
    bool mono = false;
    if (!dc->screen)
        mono = dc->bitmap.object->mono;
    if (width == 0 || height == 0) {
        // As on Windows: an empty request gives a 1 x 1 monochrome bitmap.
        width = height = 1;
        mono = true;
    }
    Objects& s = State();
    auto [h, bitmap] = s.bitmaps.Allocate();
    if (!bitmap)
        return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->mono = mono;
    bitmap->selectedIn = nullptr;
    s.spareBits.Fill(bitmap->bits, size_t(width) * size_t(height));
    return ToHandle<HBITMAP>(h);
}

namespace {

// Windows' layout of a device-dependent bitmap's bits: rows padded to whole
// 16-bit words; a monochrome row holds eight pixels a byte, leftmost in the
// high bit.
int RowBytes(const Bitmap& b) { return ((b.width * (b.mono ? 1 : 8) + 15) / 16) * 2; }

} // namespace

LONG SetBitmapBits(HBITMAP hbm, DWORD count, const void* bits)
{
    Bitmap* b = FindBitmap(hbm);
    if (!b || !bits)
        return 0;
    const auto* in = static_cast<const uint8_t*>(bits);
    const int rowBytes = RowBytes(*b);
    const int rows = std::min<int>(b->height, int(count / DWORD(rowBytes)));
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = in + ptrdiff_t(y) * rowBytes;
        uint8_t* out = b->bits.data() + ptrdiff_t(y) * b->width;
        for (int x = 0; x < b->width; ++x)
            out[x] = b->mono ? uint8_t((row[x / 8] >> (7 - x % 8)) & 1) : row[x];
    }
    return rows * rowBytes;
}

LONG GetBitmapBits(HBITMAP hbm, LONG count, void* bits)
{
    const Bitmap* b = FindBitmap(hbm);
    if (!b || !bits || count < 0)
        return 0;
    auto* out = static_cast<uint8_t*>(bits);
    const int rowBytes = RowBytes(*b);
    const int rows = std::min<int>(b->height, int(count / rowBytes));
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = out + ptrdiff_t(y) * rowBytes;
        std::fill(row, row + rowBytes, 0);
        const uint8_t* in = b->bits.data() + ptrdiff_t(y) * b->width;
        for (int x = 0; x < b->width; ++x) {
            if (b->mono)
                row[x / 8] |= uint8_t((in[x] & 1) << (7 - x % 8));
            else
                row[x] = in[x];
        }
    }
    return rows * rowBytes;
}
