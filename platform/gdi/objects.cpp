/*
 * Holds the process's GDI objects and the calls that select, delete, describe and count them. The
 * constructor makes the stock objects that stand in where a program has chosen none of its own.
 * Each handle call first asks KindOf for the kind, then searches that kind's table, so a stale or
 * foreign handle ends in a failure return. Selecting marks an object as in use, a bitmap by its DC
 * and a font by a count, and DeleteObject refuses objects so marked.
 */
#include "platform/gdi/objects.h"

#include "platform/display.h"
#include "platform/kernel/trace.h"
#include "platform/testing.h"

#include <algorithm>
#include <cstring>

namespace platform::gdi {

// The stock pairs keep a raw pointer beside the handle, so the tables must not move an object
// while they grow.
Objects::Objects()
{
    auto [bm, bitmap] = bitmaps.Allocate(true);
    bitmap->width = bitmap->height = 1;
    bitmap->mono = true;
    bitmap->bits.assign(1, 0);
    stockBitmap = {ToHandle<HBITMAP>(bm), bitmap};

    auto [pal, palette] = palettes.Allocate(true);
    // The default palette names the static colours by their own slots.
    for (int i = 0; i < 20; ++i) {
        // Entries and slots grow in step, so slots[i] belongs to entries[i]. Entries 0 to 9 take
        // slots 0 to 9; entry 10 takes kStaticHigh and entry 19 takes kStaticHigh + 9.
        palette->entries.push_back(platform::StaticColour(i));
        palette->slots.push_back(i < 10 ? i : Display::kStaticHigh + i - 10);
    }
    stockPalette = {ToHandle<HPALETTE>(pal), palette};

    // The system font: the default face, chosen when first drawn with.
    auto [fo, font] = fonts.Allocate(true);
    font->logFont = LOGFONT{};
    stockFont = {ToHandle<HFONT>(fo), font};

    auto [br, brush] = brushes.Allocate(true);
    brush->colour = RGB(0, 0, 0);
    stockBlackBrush = ToHandle<HBRUSH>(br);
}

// GDI's objects exist for the whole process, as on Windows; nothing draws
// during static initialisation.
Objects g_objects;

} // namespace platform::gdi

using namespace platform::gdi;
using platform::GdiKind;

// Returns the handle that was selected before, for the caller to put back later. The checks in
// each case precede its first write, so a null return leaves the DC as it was.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
    Objects& s = State();
    Dc* dc = FindDc(hdc);
    if (!dc)
        return nullptr;
    const uint32_t h = FromHandle(obj);
    const std::optional<GdiKind> kind = KindOf(h);
    if (!kind)
        return nullptr;
    switch (*kind) {
    case GdiKind::Bitmap: {
        Bitmap* bitmap = s.bitmaps.Find(h);
        if (!bitmap || dc->screen)
            return nullptr;
        // The stock bitmap is exempt from the one-DC rule and gets no selectedIn mark, so several
        // DCs can hold it at once.
        const bool stock = h == FromHandle(s.stockBitmap.handle);
        if (!stock && bitmap->selectedIn && bitmap->selectedIn != hdc)
            return nullptr; // a bitmap can be in one DC at a time
        const HBITMAP previous = dc->bitmap.handle;
        // The old bitmap is unmarked before the new one is marked. When a bitmap is selected again
        // into its own DC, the reverse order would leave it unmarked while still in use, and
        // DeleteObject would free it.
        if (previous != s.stockBitmap.handle)
            dc->bitmap.object->selectedIn = nullptr;
        if (!stock)
            bitmap->selectedIn = hdc;
        dc->bitmap = {ToHandle<HBITMAP>(h), bitmap};
        return previous;
    }
    case GdiKind::Font: {
        Font* font = s.fonts.Find(h);
        if (!font)
            return nullptr;
        const HFONT previous = dc->font.handle;
        // The outgoing font's count must already include this DC, the stock font's as well.
        // Selecting the same font again lowers and raises one count, which ends unchanged.
        --dc->font.object->selections;
        ++font->selections;
        dc->font = {ToHandle<HFONT>(h), font};
        return previous;
    }
    default: return nullptr; // palettes go through SelectPalette
    }
}

BOOL DeleteObject(HGDIOBJ obj)
{
    Objects& s = State();
    const uint32_t h = FromHandle(obj);
    const std::optional<GdiKind> kind = KindOf(h);
    if (!kind)
        return FALSE;
    switch (*kind) {
    case GdiKind::Bitmap: {
        Bitmap* bitmap = s.bitmaps.Find(h);
        if (!bitmap || bitmap->selectedIn)
            return FALSE;
        // Deleting the stock bitmap reports success but keeps it. Otherwise the pixel storage
        // moves to spareBits while the object is still valid, before its slot is released.
        if (h != FromHandle(s.stockBitmap.handle)) {
            s.spareBits.Keep(std::move(bitmap->bits));
            s.bitmaps.Release(h);
        }
        return TRUE;
    }
    case GdiKind::Palette: {
        // Tested ahead of the selection count, so this succeeds even while a DC holds the palette.
        if (h == FromHandle(s.stockPalette.handle))
            return TRUE; // the default palette stays, in whatever DCs hold it
        Palette* palette = s.palettes.Find(h);
        if (!palette || palette->selections > 0)
            return FALSE;
        // Display slots go back before the palette that lists them is released. A negative entry
        // holds no slot, and without an active display this step is skipped.
        if (platform::Display* display = platform::ActiveDisplay())
            for (int slot : palette->slots)
                if (slot >= 0)
                    display->ReleaseSlot(slot);
        s.palettes.Release(h);
        return TRUE;
    }
    case GdiKind::Font: {
        Font* font = s.fonts.Find(h);
        if (!font || font->selections > 0)
            return FALSE;
        if (h != FromHandle(s.stockFont.handle)) {
            // Drops only this font's share of the face; other holders of the shared pointer keep
            // it alive.
            font->face.reset();
            s.fonts.Release(h);
        }
        return TRUE;
    }
    case GdiKind::Brush: {
        if (!s.brushes.Find(h))
            return FALSE;
        s.brushes.Release(h);
        return TRUE;
    }
    default: return FALSE;
    }
}

int GetObject(HGDIOBJ obj, int size, void* out)
{
    Objects& s = State();
    const uint32_t h = FromHandle(obj);
    const std::optional<GdiKind> kind = KindOf(h);
    if (!kind)
        return 0;
    switch (*kind) {
    case GdiKind::Bitmap: {
        const Bitmap* bitmap = s.bitmaps.Find(h);
        if (!bitmap)
            return 0;
        BITMAP bm{};
        bm.bmWidth = bitmap->width;
        bm.bmHeight = bitmap->height;
        bm.bmPlanes = 1;
        // The depth feeds the row size below: 17 mono pixels need 17 bits, padded to 4 bytes, and
        // 5 pixels of 8 bits need 40 bits, padded to 6 bytes.
        bm.bmBitsPixel = bitmap->mono ? 1 : 8;
        // Rows of a device-dependent bitmap are padded to whole 16-bit words.
        bm.bmWidthBytes = ((bitmap->width * bm.bmBitsPixel + 15) / 16) * 2;
        // A short buffer gets just the leading bytes. With a null `out` nothing is copied, but the
        // count is still returned.
        const int n = std::min<int>(size, sizeof bm);
        if (out && n > 0)
            std::memcpy(out, &bm, size_t(n));
        return n;
    }
    case GdiKind::Palette: {
        const Palette* palette = s.palettes.Find(h);
        if (!palette)
            return 0;
        // A palette is described by its entry count alone; the colours are not copied. The return
        // value is the size of that count, even when the buffer is too small to receive it.
        const WORD count = WORD(palette->entries.size());
        if (out && size >= int(sizeof count))
            std::memcpy(out, &count, sizeof count);
        return int(sizeof count);
    }
    case GdiKind::Font: {
        const Font* font = s.fonts.Find(h);
        if (!font)
            return 0;
        const int n = std::min<int>(size, sizeof(LOGFONT));
        if (out && n > 0)
            std::memcpy(out, &font->logFont, size_t(n));
        return n;
    }
    case GdiKind::Brush: platform::kernel::TraceUnsupported("GetObject of a brush"); return 0;
    default: return 0;
    }
}

namespace platform {

std::size_t LiveGdiObjects(GdiKind kind)
{
    Objects& s = State();
    switch (kind) {
    case GdiKind::Dc: return s.dcs.Live();
    case GdiKind::Bitmap: return s.bitmaps.Live();
    case GdiKind::Palette: return s.palettes.Live();
    case GdiKind::Font: return s.fonts.Live();
    case GdiKind::Brush: return s.brushes.Live();
    }
    return 0;
}

// The kinds are summed by name, so a new GdiKind has to be added here as well as to the switch
// above.
std::size_t LiveGdiObjects()
{
    return LiveGdiObjects(GdiKind::Dc) + LiveGdiObjects(GdiKind::Bitmap) + LiveGdiObjects(GdiKind::Palette) +
           LiveGdiObjects(GdiKind::Font) + LiveGdiObjects(GdiKind::Brush);
}

} // namespace platform
