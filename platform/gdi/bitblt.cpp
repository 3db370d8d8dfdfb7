#include "platform/display.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/trace.h"
#include "platform/rect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform::gdi {

namespace {

// Each raster operation is one row kernel over the index bits, applied to a
// block of rows with the loop and the kernel compiled together.
// Staging keeps every source row apart from its destination.
struct Copy { // D = S
    static void Row(uint8_t* __restrict d, const uint8_t* __restrict s, int n)
    {
        // Character-sized rows are short; two overlapping fixed-size moves
        // copy them without a call.
        if (n >= 16 && n <= 32) {
            std::memcpy(d, s, 16);
            std::memcpy(d + n - 16, s + n - 16, 16);
        } else if (n >= 8 && n < 16) {
            std::memcpy(d, s, 8);
            std::memcpy(d + n - 8, s + n - 8, 8);
        } else if (n < 8) {
            for (int i = 0; i < n; ++i)
                d[i] = s[i];
        } else {
            std::memcpy(d, s, size_t(n));
        }
    }
};
struct And { // D = D & S
    static void Row(uint8_t* __restrict d, const uint8_t* __restrict s, int n)
    {
        for (int i = 0; i < n; ++i)
            d[i] &= s[i];
    }
};
struct Or { // D = D | S
    static void Row(uint8_t* __restrict d, const uint8_t* __restrict s, int n)
    {
        for (int i = 0; i < n; ++i)
            d[i] |= s[i];
    }
};

using RowKernel = void (*)(uint8_t* d, const uint8_t* s, int n);
using BlockKernel = void (*)(const Surface& d, int x, int y, const Surface& s, int xs, int ys, int rows, int n,
                             bool upward);

// Rows of one side in order: a bitmap's by stepping, the screen's through
// its row table.
struct RowWalk {
    const Surface& surface;
    int x;
    int y;
    uint8_t* Row(int r) const
    {
        return surface.rows ? surface.rows[surface.top + y + r] + surface.left + x
                            : surface.bits + ptrdiff_t(y + r) * surface.stride + x;
    }
};

template <class Op>
void Block(const Surface& d, int x, int y, const Surface& s, int xs, int ys, int rows, int n, bool upward)
{
    const RowWalk out{d, x, y}, in{s, xs, ys};
    if (upward) {
        for (int r = rows - 1; r >= 0; --r)
            Op::Row(out.Row(r), in.Row(r), n);
    } else {
        for (int r = 0; r < rows; ++r)
            Op::Row(out.Row(r), in.Row(r), n);
    }
}

struct RasterOp {
    DWORD code;
    RowKernel row;
    BlockKernel block;
};
constexpr RasterOp kRasterOps[] = {
    {SRCCOPY, Copy::Row, Block<Copy>},
    {SRCAND, And::Row, Block<And>},
    {SRCPAINT, Or::Row, Block<Or>},
};

const RasterOp* RasterOpFor(DWORD rop)
{
    for (const RasterOp& op : kRasterOps)
        if (op.code == rop)
            return &op;
    return nullptr;
}

// Colour to monochrome: the source DC's background colour becomes 1, every
// other pixel 0. Monochrome to colour: 1 becomes the destination DC's
// background colour, 0 its text colour.
struct Conversion {
    enum class Mode { None, ColourToMono, MonoToColour } mode = Mode::None;
    uint8_t background = 0;
    uint8_t table[2] = {0, 0};

    void Row(uint8_t* __restrict out, const uint8_t* __restrict in, int n) const
    {
        if (mode == Mode::ColourToMono) {
            for (int i = 0; i < n; ++i)
                out[i] = in[i] == background ? 1 : 0;
        } else {
            // table[bit], written without a lookup so that it vectorises.
            const uint8_t zero = table[0], flip = uint8_t(table[0] ^ table[1]);
            for (int i = 0; i < n; ++i)
                out[i] = uint8_t(zero ^ (flip & -(in[i] & 1)));
        }
    }
};

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;
using platform::Intersect;
using platform::IsEmpty;
using platform::Offset;
using platform::RectAt;

BOOL BitBlt(HDC hdcDst, int x, int y, int cx, int cy, HDC hdcSrc, int xSrc, int ySrc, DWORD rop)
{
    const RasterOp* op = RasterOpFor(rop);
    if (!op) {
        char what[64];
        std::snprintf(what, sizeof what, "BitBlt with the raster operation 0x%08X", unsigned(rop));
        platform::kernel::TraceUnsupported(what);
        return FALSE;
    }
    Dc* dst = FindDc(hdcDst);
    Dc* src = FindDc(hdcSrc);
    if (!dst || !src)
        return FALSE;
    const Surface d = SurfaceOf(*dst);
    const Surface s = SurfaceOf(*src);
    if (!d || !s)
        return FALSE;

    // The source rectangle is cut to the source surface and the destination
    // moves with it; then both are cut to the destination surface.
    const RECT from = Intersect(RectAt(xSrc, ySrc, cx, cy), s.Bounds());
    const RECT to = Intersect(Offset(from, x - xSrc, y - ySrc), d.Bounds());
    if (IsEmpty(to))
        return TRUE;
    xSrc += to.left - x;
    ySrc += to.top - y;
    x = to.left;
    y = to.top;
    cx = to.right - to.left;
    cy = to.bottom - to.top;

    if (s.screen)
        platform::ActiveDisplay()->NotifyRead();

    Conversion conversion;
    if (!s.mono && d.mono) {
        conversion.mode = Conversion::Mode::ColourToMono;
        conversion.background = ResolveColour(*src, src->bkColor);
    } else if (s.mono && !d.mono) {
        conversion.mode = Conversion::Mode::MonoToColour;
        conversion.table[0] = ResolveColour(*dst, dst->textColor);
        conversion.table[1] = ResolveColour(*dst, dst->bkColor);
    }

    // Source and destination in the same pixels (the screen, or one bitmap):
    // walk the rows so that no source row is overwritten before it is read.
    const bool samePixels = (d.bits && d.bits == s.bits) || (d.screen && s.screen);
    const bool upward = samePixels && ySrc < y;
    const bool staged = conversion.mode != Conversion::Mode::None || samePixels;
    // Whole rows of two unpadded bitmaps are one run of bytes: small sprite
    // bitmaps then cost one kernel call, not one a row.
    int rows = cy, run = cx;
    if (!d.screen && !s.screen && !samePixels && cx == d.width && cx == s.width) {
        run = cx * cy;
        rows = 1;
    }
    static thread_local std::vector<uint8_t> scratch;
    if (staged && scratch.size() < size_t(run))
        scratch.resize(size_t(run));

    if (!staged) {
        op->block(d, x, y, s, xSrc, ySrc, rows, run, upward);
    } else {
        for (int i = 0; i < rows; ++i) {
            const int r = upward ? rows - 1 - i : i;
            const uint8_t* in = s.Row(ySrc + r) + xSrc;
            if (conversion.mode != Conversion::Mode::None)
                conversion.Row(scratch.data(), in, run);
            else
                std::memcpy(scratch.data(), in, size_t(run));
            op->row(d.Row(y + r) + x, scratch.data(), run);
        }
    }

    d.Wrote(to);
    return TRUE;
}
