// The emulated display: a 256-colour palette device of its own size, which
// hosts present and tests inspect. The saver reaches it only through GDI.
#pragma once

#include "platform/win31.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// How a slot of the system palette is in use.
enum class SlotUse : uint8_t { Static, Free, Shared, Reserved };

class Display {
public:
    static constexpr int kStaticLow = 10;   // static colours at 0..9
    static constexpr int kStaticHigh = 246; // and at 246..255

    Display(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Rows are reached through a table, so that scrolling the whole screen
    // moves row pointers, not pixels.
    uint8_t* Row(int y) { return rows_[size_t(y)]; }
    const uint8_t* Row(int y) const { return rows_[size_t(y)]; }
    uint8_t* const* Rows() { return rows_.data(); }
    // A copy of the screen, rows top to bottom.
    std::vector<uint8_t> Pixels() const;

    // Moves the rectangle's pixels by (dx, dy), clipped to the rectangle;
    // what the move uncovers keeps its pixels.
    void Scroll(const RECT& area, int dx, int dy);

    const std::array<PALETTEENTRY, 256>& SystemPalette() const { return system_; }
    SlotUse Use(int slot) const { return use_[size_t(slot)]; }
    // Takes a free slot for a colour; -1 when none is left.
    int TakeSlot(PALETTEENTRY colour, SlotUse use);
    void ReleaseSlot(int slot);
    void SetSlotColour(int slot, PALETTEENTRY colour);
    // The slot whose colour is nearest to an RGB value; reserved and free
    // slots never match, ties go to the lowest index.
    uint8_t Nearest(COLORREF rgb) const;
    // Changed on every change of the system palette; no two displays of
    // the process ever have the same.
    uint32_t PaletteGeneration() const { return generation_; }

    // The program is ending: its screen is no longer shown, so drawing on it
    // (and reading it) does nothing from now on.
    void Freeze() { frozen_ = true; }
    bool Frozen() const { return frozen_; }

    // Called after every write to the screen with the rectangle written.
    void SetWriteObserver(std::function<void(const RECT&)> observer) { observer_ = std::move(observer); }
    void NotifyWrite(const RECT& r) const
    {
        if (observer_)
            observer_(r);
    }
    // Called before the screen's pixels are read (a copy from the screen, a
    // scroll): the host settles what the writes so far cost there.
    void SetReadObserver(std::function<void()> observer) { readObserver_ = std::move(observer); }
    void NotifyRead() const
    {
        if (readObserver_)
            readObserver_();
    }

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t*> rows_;
    std::array<PALETTEENTRY, 256> system_{};
    std::array<SlotUse, 256> use_{};
    uint32_t generation_ = 0;
    bool frozen_ = false;
    std::function<void(const RECT&)> observer_;
    std::function<void()> readObserver_;
};

// Colour i of the 20 static colours of the standard Windows palette, which
// stand at the system palette's slots 0 to 9 and 246 to 255.
PALETTEENTRY StaticColour(int i);

// The display that screen DCs draw on; a host or a test installs it.
Display* ActiveDisplay();
void InstallDisplay(int width, int height);
void RemoveDisplay();

} // namespace platform
