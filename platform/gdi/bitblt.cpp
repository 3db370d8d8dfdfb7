#include "platform/display.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/trace.h"
#include "platform/rect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

namespace platform::gdi {

namespace {

// What a source pixel brings to the destination. Colour to monochrome: the
// source DC's background colour becomes 1, every other pixel 0. Monochrome to
// colour: 1 becomes the destination DC's background colour, 0 its text
// colour. Both are worked out once a blit, from the DCs' colours.
enum class Source { AsIs, ToMono, FromMono };
struct Conversion {
    Source source = Source::AsIs;
    uint8_t background = 0; // ToMono: the source colour that becomes 1
    uint8_t zero = 0;       // FromMono: what 0 becomes
    uint8_t flip = 0;       // FromMono: what turns 0's colour into 1's

    template <Source S>
    uint8_t Of(uint8_t pixel) const
    {
        if constexpr (S == Source::ToMono)
            return pixel == background ? 1 : 0;
        else if constexpr (S == Source::FromMono)
            return uint8_t(zero ^ (flip & -(pixel & 1))); // no lookup, so that it vectorises
        else
            return pixel;
    }
};

// The raster operations, as what each makes of a destination and a source
// pixel.
struct Copy { // D = S
    static uint8_t Of(uint8_t, uint8_t s) { return s; }
};
struct And { // D = D & S
    static uint8_t Of(uint8_t d, uint8_t s) { return d & s; }
};
struct Or { // D = D | S
    static uint8_t Of(uint8_t d, uint8_t s) { return d | s; }
};

// N pixels of a row at once, all read before any is written.
template <class Op, Source S, size_t N>
struct Chunk {
    uint8_t d[N];
    uint8_t s[N];

    void Load(const uint8_t* to, const uint8_t* from)
    {
        if constexpr (!std::is_same_v<Op, Copy>)
            std::memcpy(d, to, N);
        std::memcpy(s, from, N);
    }
    void Apply(const Conversion& k)
    {
        for (size_t i = 0; i < N; ++i)
            d[i] = Op::Of(d[i], k.Of<S>(s[i]));
    }
    void Store(uint8_t* to) const { std::memcpy(to, d, N); }
};

// A row of N to 2N pixels as two chunks, the second overlapping the first:
// every operation here gives the same when applied twice, and both chunks
// are read before either is written, so no load waits on a store of the row.
template <class Op, Source S, size_t N>
struct Pair {
    static void Row(uint8_t* __restrict d, const uint8_t* __restrict s, int n, const Conversion& k)
    {
        Chunk<Op, S, N> first, last;
        first.Load(d, s);
        const int at = n - int(N);
        last.Load(d + at, s + at);
        first.Apply(k);
        last.Apply(k);
        first.Store(d);
        last.Store(d + at);
    }
};

// Any number of pixels, one at a time as the compiler sees fit.
template <class Op, Source S>
struct Loop {
    static void Row(uint8_t* __restrict d, const uint8_t* __restrict s, int n, const Conversion& k)
    {
        for (int i = 0; i < n; ++i)
            d[i] = Op::Of(d[i], k.Of<S>(s[i]));
    }
};

// Which kernel a row of n pixels takes: character-sized rows are short, and
// take fixed-size chunks without a loop.
template <class Op, Source S, class Then>
void ByWidth(int n, Then then)
{
    if (n > 32)
        then(Loop<Op, S>{});
    else if (n >= 16)
        then(Pair<Op, S, 16>{});
    else if (n >= 8)
        then(Pair<Op, S, 8>{});
    else if (n >= 4)
        then(Pair<Op, S, 4>{});
    else
        then(Loop<Op, S>{});
}

// One row of a raster operation, the source converted on the way: one pass.
template <class Op, Source S>
void Row(uint8_t* __restrict d, const uint8_t* __restrict s, int n, const Conversion& c)
{
    const Conversion k = c; // held in registers across the row
    ByWidth<Op, S>(n, [&](auto kernel) { kernel.Row(d, s, n, k); });
}

// Rows of one side in order: a bitmap's by stepping, the screen's through
// its row table.
struct RowWalk {
    uint8_t* const* table = nullptr; // the screen's rows from the first, else null
    uint8_t* first = nullptr;        // a bitmap's first pixel
    ptrdiff_t step = 0;              // the screen's column, else a bitmap's stride
    RowWalk(const Surface& s, int x, int y)
    {
        if (s.rows) {
            table = s.rows + s.top + y;
            step = s.left + x;
        } else {
            first = s.bits + ptrdiff_t(y) * s.stride + x;
            step = s.stride;
        }
    }
    uint8_t* Row(int r) const { return table ? table[r] + step : first + r * step; }
};

// A block of rows between two different surfaces, the loop and the row
// compiled together.
using BlockKernel = void (*)(const Surface& d, int x, int y, const Surface& s, int xs, int ys, int rows, int n,
                             const Conversion& c);
template <class Op, Source S>
void Block(const Surface& d, int x, int y, const Surface& s, int xs, int ys, int rows, int n, const Conversion& c)
{
    const RowWalk out(d, x, y), in(s, xs, ys);
    const Conversion k = c;
    ByWidth<Op, S>(n, [&](auto kernel) {
        for (int r = 0; r < rows; ++r)
            kernel.Row(out.Row(r), in.Row(r), n, k);
    });
}

// Within one surface no format changes; rows go through a scratch row, in
// the order that reads each source row before it is overwritten.
using RowKernel = void (*)(uint8_t* d, const uint8_t* s, int n, const Conversion& c);

template <class Op>
struct Kernels {
    static constexpr RowKernel row = Row<Op, Source::AsIs>;
    static constexpr BlockKernel block[3] = {Block<Op, Source::AsIs>, Block<Op, Source::ToMono>,
                                             Block<Op, Source::FromMono>};
};

struct RasterOp {
    DWORD code;
    RowKernel row;
    const BlockKernel* block; // by Source
};
constexpr RasterOp kRasterOps[] = {
    {SRCCOPY, Kernels<Copy>::row, Kernels<Copy>::block},
    {SRCAND, Kernels<And>::row, Kernels<And>::block},
    {SRCPAINT, Kernels<Or>::row, Kernels<Or>::block},
};

const RasterOp* RasterOpFor(DWORD rop)
{
    for (const RasterOp& op : kRasterOps)
        if (op.code == rop)
            return &op;
    return nullptr;
}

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
        conversion.source = Source::ToMono;
        conversion.background = ResolveColour(*src, src->bkColor);
    } else if (s.mono && !d.mono) {
        conversion.source = Source::FromMono;
        conversion.zero = ResolveColour(*dst, dst->textColor);
        conversion.flip = uint8_t(conversion.zero ^ ResolveColour(*dst, dst->bkColor));
    }

    // Source and destination in the same pixels (the screen, or one bitmap):
    // walk the rows so that no source row is overwritten before it is read.
    const bool samePixels = (d.bits && d.bits == s.bits) || (d.screen && s.screen);
    if (samePixels) {
        static thread_local std::vector<uint8_t> scratch;
        if (scratch.size() < size_t(cx))
            scratch.resize(size_t(cx));
        const bool upward = ySrc < y;
        for (int i = 0; i < cy; ++i) {
            const int r = upward ? cy - 1 - i : i;
            std::memcpy(scratch.data(), s.Row(ySrc + r) + xSrc, size_t(cx));
            op->row(d.Row(y + r) + x, scratch.data(), cx, conversion);
        }
    } else if (!d.screen && !s.screen && cx == d.width && cx == s.width) {
        // Whole rows of two unpadded bitmaps are one run of bytes: small
        // sprite bitmaps then cost one kernel call, not one a row.
        op->block[int(conversion.source)](d, 0, y, s, 0, ySrc, 1, cx * cy, conversion);
    } else {
        op->block[int(conversion.source)](d, x, y, s, xSrc, ySrc, cy, cx, conversion);
    }

    d.Wrote(to);
    return TRUE;
}
