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

struct Dc {
    bool screen = false; // draws on the display, else on its selected bitmap
    RECT area{};         // for a screen DC: the part of the display it covers
    HWND window = nullptr;
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    HFONT font = nullptr;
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
    explicit HandleTable(GdiKind kind) : kind_(kind) {}

    // A free slot's object as it was left; the caller sets every field.
    std::pair<uint32_t, T*> Allocate(bool stock = false)
    {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = count_++;
            if (index % kChunk == 0)
                chunks_.push_back(std::make_unique<Slot[]>(kChunk));
        }
        Slot& s = At(index);
        s.live = true;
        s.stock = stock;
        if (!stock)
            ++live_;
        return {Encode(index, s.generation), &s.object};
    }

    T* Find(uint32_t handle)
    {
        Slot* s = SlotOf(handle);
        return s ? &s->object : nullptr;
    }

    bool IsStock(uint32_t handle)
    {
        Slot* s = SlotOf(handle);
        return s && s->stock;
    }

    void Release(uint32_t handle)
    {
        Slot* s = SlotOf(handle);
        if (!s || s->stock)
            return;
        s->live = false;
        s->generation = uint8_t(s->generation + 1);
        --live_;
        free_.push_back(Index(handle));
    }

    std::size_t Live() const { return live_; }

private:
    struct Slot {
        T object;
        uint8_t generation = 0;
        bool live = false;
        bool stock = false;
    };

    uint32_t Encode(uint32_t index, uint8_t generation) const
    {
        return ((uint32_t(kind_) + 1) << 28) | (uint32_t(generation) << 20) | (index + 1);
    }
    static uint32_t Index(uint32_t handle) { return (handle & 0xFFFFF) - 1; }

    Slot* SlotOf(uint32_t handle)
    {
        if (KindOf(handle) != kind_ || (handle & 0xFFFFF) == 0)
            return nullptr;
        const uint32_t index = Index(handle);
        if (index >= count_)
            return nullptr;
        Slot& s = At(index);
        if (!s.live || s.generation != uint8_t(handle >> 20))
            return nullptr;
        return &s;
    }

    GdiKind kind_;
    // Slots live in fixed chunks, so objects stay in place as the table grows.
    static constexpr uint32_t kChunk = 256;
    Slot& At(uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }

    std::vector<std::unique_ptr<Slot[]>> chunks_;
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

struct Objects {
    Objects(); // makes the stock objects

    HandleTable<Dc> dcs{GdiKind::Dc};
    HandleTable<Bitmap> bitmaps{GdiKind::Bitmap};
    HandleTable<Palette> palettes{GdiKind::Palette};
    HandleTable<Font> fonts{GdiKind::Font};
    HandleTable<Brush> brushes{GdiKind::Brush};

    HBITMAP stockBitmap = nullptr;   // the 1 x 1 monochrome bitmap of a new memory DC
    HPALETTE stockPalette = nullptr; // the default palette: the static colours
    HFONT stockFont = nullptr;
    HBRUSH stockBlackBrush = nullptr;
};

extern Objects g_objects;
inline Objects& State() { return g_objects; }

inline Dc* FindDc(HDC h) { return State().dcs.Find(FromHandle(h)); }
inline Bitmap* FindBitmap(HBITMAP h) { return State().bitmaps.Find(FromHandle(h)); }
inline Palette* FindPalette(HPALETTE h) { return State().palettes.Find(FromHandle(h)); }

// A new DC with the initial state of Windows' DCs.
HDC NewDc(bool screen);
void FreeDc(HDC hdc);

// The system palette index that a colour means in a DC.
uint8_t ResolveColour(const Dc& dc, COLORREF colour);

} // namespace platform::gdi
