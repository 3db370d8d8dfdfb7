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
    uint8_t* Row(int y) { return pixels_.data() + size_t(y) * size_t(width_); }
    const uint8_t* Row(int y) const { return pixels_.data() + size_t(y) * size_t(width_); }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    const std::array<PALETTEENTRY, 256>& SystemPalette() const { return system_; }
    SlotUse Use(int slot) const { return use_[slot]; }
    // Takes a free slot for a colour; -1 when none is left.
    int TakeSlot(PALETTEENTRY colour, SlotUse use);
    void ReleaseSlot(int slot);
    void SetSlotColour(int slot, PALETTEENTRY colour);
    // The slot whose colour is nearest to an RGB value; reserved and free
    // slots never match, ties go to the lowest index.
    uint8_t Nearest(COLORREF rgb) const;
    // Bumped on every change of the system palette.
    uint32_t PaletteGeneration() const { return generation_; }

    // Called after every write to the screen with the rectangle written.
    void SetWriteObserver(std::function<void(const RECT&)> observer) { observer_ = std::move(observer); }
    void NotifyWrite(const RECT& r) const
    {
        if (observer_)
            observer_(r);
    }

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    std::array<PALETTEENTRY, 256> system_{};
    std::array<SlotUse, 256> use_{};
    uint32_t generation_ = 0;
    std::function<void(const RECT&)> observer_;
};

// The display that screen DCs draw on; a host or a test installs it.
Display* ActiveDisplay();
void InstallDisplay(int width, int height);
void RemoveDisplay();

} // namespace platform
