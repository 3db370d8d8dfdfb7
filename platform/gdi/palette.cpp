/*
 * Turns the colours a program names into system palette indices, and keeps the mapping of logical
 * palettes onto the display's slots. A new palette has no slots; realizing it through a DC claims
 * or shares them, and from then on a colour given by palette index takes its entry's slot
 * directly. An entry without a slot, like a plain RGB colour, goes to the nearest system colour
 * through a small cache. Animation rewrites reserved entries and the slots they hold.
 */
#include "platform/display.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"

#include <algorithm>

namespace platform::gdi {
namespace {

// Colours are resolved against the active display's system palette; before
// a display exists, against one that holds only the static colours.
const platform::Display& SystemPalette()
{
    if (const platform::Display* display = platform::ActiveDisplay())
        return *display;
    static const platform::Display staticOnly(0, 0);
    return staticOnly;
}

// A hit needs the same display, palette generation and colour, so an answer stored under another
// generation is not reused. Misses overwrite the four entries in turn; an unused entry has a null
// display and cannot match.
uint8_t NearestCached(const platform::Display& display, COLORREF rgb)
{
    // Sprite drawing resolves the same two or three colours again and again.
    struct Entry {
        const platform::Display* display = nullptr;
        uint32_t generation = 0;
        COLORREF rgb = 0;
        uint8_t index = 0;
    };
    static Entry cache[4];
    static unsigned next = 0;
    for (const Entry& e : cache)
        if (e.display == &display && e.generation == display.PaletteGeneration() && e.rgb == rgb)
            return e.index;
    Entry& e = cache[next++ % 4];
    e = Entry{&display, display.PaletteGeneration(), rgb, display.Nearest(rgb)};
    return e.index;
}

COLORREF EntryRgb(const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

} // namespace

uint8_t ResolveColour(const Dc& dc, COLORREF colour)
{
    const platform::Display& display = SystemPalette();
    // A high byte of 1 marks a palette index: 0x01000005 means entry 5 of the DC's palette.
    if ((colour >> 24) == 0x01) {
        const Palette* palette = dc.palette.object;
        const unsigned i = colour & 0xFFFF;
        if (i >= palette->slots.size())
            return 0;
        if (palette->slots[i] >= 0)
            return uint8_t(palette->slots[i]);
        return NearestCached(display, EntryRgb(palette->entries[i]));
    }
    // The high byte is dropped, so 0x020000FF is matched as plain red, 0x000000FF.
    return NearestCached(display, colour & 0x00FFFFFF);
}

uint8_t SolidValue(const Dc& dc, const Surface& s, COLORREF colour)
{
    const uint8_t index = ResolveColour(dc, colour);
    if (!s.mono)
        return index;
    const PALETTEENTRY& e = SystemPalette().SystemPalette()[index];
    // The channel sum decides: grey 128, 128, 128 reaches 384 and gives 1; pure red sums to 255
    // and gives 0.
    return e.peRed + e.peGreen + e.peBlue >= 3 * 128 ? 1 : 0;
}

} // namespace platform::gdi

using namespace platform::gdi;

HPALETTE CreatePalette(const LOGPALETTE* lplgpl)
{
    if (!lplgpl || lplgpl->palNumEntries == 0 || lplgpl->palVersion != 0x300)
        return nullptr;
    auto [h, palette] = State().palettes.Allocate();
    if (!palette)
        return nullptr;
    // A reused slot still holds its former palette, so every field is set; -1 leaves an entry for
    // RealizePalette to map.
    palette->entries.assign(lplgpl->palPalEntry, lplgpl->palPalEntry + lplgpl->palNumEntries);
    palette->slots.assign(lplgpl->palNumEntries, -1);
    palette->selections = 0;
    return ToHandle<HPALETTE>(h);
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL)
{
    Dc* dc = FindDc(hdc);
    Palette* palette = FindPalette(hpal);
    if (!dc || !palette)
        return nullptr;
    const HPALETTE previous = dc->palette.handle;
    --dc->palette.object->selections;
    ++palette->selections;
    dc->palette = {hpal, palette};
    return previous;
}

UINT RealizePalette(HDC hdc)
{
    Dc* dc = FindDc(hdc);
    platform::Display* display = platform::ActiveDisplay();
    if (!dc || !display)
        return 0;
    Palette* palette = dc->palette.object;
    if (dc->palette.handle == State().stockPalette.handle)
        return 0;
    UINT mapped = 0;
    for (size_t i = 0; i < palette->entries.size(); ++i) {
        // Mapped entries keep their slot, so a repeated call counts only new mappings and tries
        // again those still at -1.
        if (palette->slots[i] >= 0)
            continue;
        const PALETTEENTRY& e = palette->entries[i];
        int slot = -1;
        if (e.peFlags & PC_EXPLICIT) {
            slot = e.peRed;
        } else if (e.peFlags & PC_RESERVED) {
            slot = display->TakeSlot(e, platform::SlotUse::Reserved);
        } else {
            // An entry shares a slot that already holds its exact colour.
            const COLORREF rgb = EntryRgb(e);
            // The nearest colour may be only close, so it is compared exactly before its slot is
            // shared.
            const uint8_t nearest = display->Nearest(rgb);
            const PALETTEENTRY& n = display->SystemPalette()[nearest];
            if (!(e.peFlags & PC_NOCOLLAPSE) && EntryRgb(n) == rgb)
                slot = nearest;
            else
                slot = display->TakeSlot(e, platform::SlotUse::Shared);
        }
        if (slot < 0)
            continue; // the system palette is full: the entry stays unmapped
        palette->slots[i] = slot;
        ++mapped;
    }
    return mapped;
}

void AnimatePalette(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* entries)
{
    Palette* palette = FindPalette(hpal);
    if (!palette || !entries)
        return;
    platform::Display* display = platform::ActiveDisplay();
    // With 12 entries, start 10 and count 5, the end is 12: entries 10 and 11 take the first two
    // new colours.
    const UINT end = std::min<UINT>(start + count, UINT(palette->entries.size()));
    for (UINT i = start; i < end; ++i) {
        // Only reserved entries animate; the change shows on screen at once.
        if (!(palette->entries[i].peFlags & PC_RESERVED))
            continue;
        palette->entries[i] = entries[i - start];
        // The copy above replaced the flags too; without this bit the next animation would skip
        // the entry.
        palette->entries[i].peFlags |= PC_RESERVED;
        const int slot = palette->slots[i];
        if (display && slot >= 0 && display->Use(slot) == platform::SlotUse::Reserved)
            display->SetSlotColour(slot, entries[i - start]);
    }
}

UINT GetPaletteEntries(HPALETTE hpal, UINT start, UINT count, PALETTEENTRY* entries)
{
    const Palette* palette = FindPalette(hpal);
    if (!palette)
        return 0;
    // Without a buffer the answer is the palette's whole size, whatever start and count say.
    if (!entries)
        return UINT(palette->entries.size());
    UINT n = 0;
    for (UINT i = start; i < start + count && i < palette->entries.size(); ++i, ++n)
        entries[n] = palette->entries[i];
    return n;
}
