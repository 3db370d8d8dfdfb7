// GDI's objects and the handle table behind every HDC, HBITMAP, HPALETTE,
// HFONT and HBRUSH. Internal to platform/.
#pragma once

#include "platform/testing.h"
#include "platform/win31.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::gdi {

class FontFace; // platform/gdi/font_*.cpp

struct Bitmap {
    int width = 0;
    int height = 0;
    bool mono = true;
    // One byte a pixel, rows top to bottom without padding: a system palette
    // index in a colour bitmap, 0 or 1 in a monochrome one.
    std::vector<uint8_t> bits;
    HDC selectedIn = nullptr;
};

struct Palette {
    std::vector<PALETTEENTRY> entries;
    std::vector<int> slots; // system palette slot of each entry once realized, else -1
    int selections = 0;     // DCs that have it selected
};

struct Font {
    LOGFONT logFont{};
    std::shared_ptr<const FontFace> face; // the face and size that the font mapper chose
    int selections = 0;
};

struct Brush {
    COLORREF colour = 0;
};

// An object selected in a DC: the handle that the program is given back, and
// the object itself. Objects stay in place, and none can be deleted while it
// is selected, so that drawing and deselecting need no lookup.
template <class H, class T>
struct Selection {
    H handle = nullptr;
    T* object = nullptr;
};

struct Dc {
    bool screen = false; // draws on the display, else on its selected bitmap
    RECT area{};         // for a screen DC: the part of the display it covers
    HWND window = nullptr;
    Selection<HBITMAP, Bitmap> bitmap;
    Selection<HPALETTE, Palette> palette;
    Selection<HFONT, Font> font;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
};

// The kind of object a handle names, from its top four bits; none for a
// value that is no GDI handle.
inline std::optional<GdiKind> KindOf(uint32_t handle)
{
    const uint32_t bits = handle >> 28;
    if (bits == 0 || bits > uint32_t(GdiKind::Brush) + 1)
        return std::nullopt;
    return GdiKind(bits - 1);
}

// A table of objects of one type. Handles carry the kind, a generation and
// the slot, so a stale or foreign handle is recognised. Slots are reused,
// so a handle is found without a search.
template <class T>
class HandleTable {
public:
    // At most this many objects of a kind live at once, as in the bounded
    // heap of Windows' GDI; then making another fails until one is deleted.
    static constexpr uint32_t kSlots = 65536;

    explicit HandleTable(GdiKind kind) : kind_(kind) {}

    // A free slot's object as it was left; the caller sets every field.
    // Null when the table is full.
    std::pair<uint32_t, T*> Allocate(bool stock = false)
    {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (count_ == kSlots)
                return {0, nullptr};
            index = count_++;
            if (index % kChunk == 0)
                chunks_[index / kChunk] = std::make_unique<Slot[]>(kChunk);
        }
        Slot& s = At(index);
        s.handle = Encode(index, s.generation);
        s.stock = stock;
        if (!stock)
            ++live_;
        return {s.handle, &s.object};
    }

    T* Find(uint32_t handle)
    {
        Slot* s = SlotOf(handle);
        return s ? &s->object : nullptr;
    }

    void Release(uint32_t handle)
    {
        Slot* s = SlotOf(handle);
        if (!s || s->stock)
            return;
        s->handle = 0;
        s->generation = uint8_t(s->generation + 1);
        --live_;
        free_.push_back(Index(handle));
    }

    std::size_t Live() const { return live_; }

private:
    struct Slot {
        T object;
        uint32_t handle = 0; // the live object's handle; 0 while the slot is free
        uint8_t generation = 0;
        bool stock = false;
    };

    uint32_t Encode(uint32_t index, uint8_t generation) const
    {
        return ((uint32_t(kind_) + 1) << 28) | (uint32_t(generation) << 20) | (index + 1);
    }
    static uint32_t Index(uint32_t handle) { return (handle & 0xFFFFF) - 1; }

    // A handle names a live object when its slot holds that very handle: the
    // kind, the generation and the slot all agree.
    Slot* SlotOf(uint32_t handle)
    {
        const uint32_t index = Index(handle);
        if (index >= count_)
            return nullptr;
        Slot& s = At(index);
        return s.handle == handle ? &s : nullptr;
    }

    GdiKind kind_;
    // Slots live in fixed chunks, made as the table grows, so objects stay in
    // place; the chunks' own table is fixed, so a slot is one load away.
    static constexpr uint32_t kChunk = 256;
    Slot& At(uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }

    std::unique_ptr<Slot[]> chunks_[kSlots / kChunk];
    uint32_t count_ = 0;
    std::vector<uint32_t> free_;
    std::size_t live_ = 0;
};

template <class H>
H ToHandle(uint32_t value)
{
    return reinterpret_cast<H>(uintptr_t(value));
}
inline uint32_t FromHandle(const void* h) { return uint32_t(reinterpret_cast<uintptr_t>(h)); }

// The storage of a few deleted small bitmaps, for the next ones made: a
// sprite's move makes and deletes three of a character's size. Larger ones,
// and any beyond the few, are given back, so that memory follows what is
// live.
class SpareBits {
public:
    void Keep(std::vector<uint8_t>&& bits)
    {
        if (bits.capacity() <= kLargest && kept_.size() < kMost)
            kept_.push_back(std::move(bits));
        else
            bits = std::vector<uint8_t>();
    }
    // n zeroed bytes, in kept storage where some is large enough.
    void Fill(std::vector<uint8_t>& bits, size_t n)
    {
        if (bits.capacity() < n && !kept_.empty() && kept_.back().capacity() >= n) {
            bits = std::move(kept_.back());
            kept_.pop_back();
        }
        bits.assign(n, 0);
    }

private:
    static constexpr size_t kLargest = 4096;
    static constexpr size_t kMost = 16;
    std::vector<std::vector<uint8_t>> kept_;
};

struct Objects {
    Objects(); // makes the stock objects

    HandleTable<Dc> dcs{GdiKind::Dc};
    HandleTable<Bitmap> bitmaps{GdiKind::Bitmap};
    HandleTable<Palette> palettes{GdiKind::Palette};
    HandleTable<Font> fonts{GdiKind::Font};
    HandleTable<Brush> brushes{GdiKind::Brush};
    SpareBits spareBits;

    Selection<HBITMAP, Bitmap> stockBitmap;    // the 1 x 1 monochrome bitmap of a new memory DC
    Selection<HPALETTE, Palette> stockPalette; // the default palette: the static colours
    Selection<HFONT, Font> stockFont;
    HBRUSH stockBlackBrush = nullptr;
};

extern Objects g_objects;
inline Objects& State() { return g_objects; }

inline Dc* FindDc(HDC h) { return State().dcs.Find(FromHandle(h)); }
inline Bitmap* FindBitmap(HBITMAP h) { return State().bitmaps.Find(FromHandle(h)); }
inline Palette* FindPalette(HPALETTE h) { return State().palettes.Find(FromHandle(h)); }

// A new DC with the initial state of Windows' DCs; null when no more can be
// made.
HDC NewDc(bool screen);
void FreeDc(HDC hdc, Dc& dc);

// The system palette index that a colour means in a DC.
uint8_t ResolveColour(const Dc& dc, COLORREF colour);

} // namespace platform::gdi
