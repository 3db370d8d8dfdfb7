// The picture on the real screen: the emulated display turned into 32-bit
// pixels through the system palette and laid out by its placement. Only
// what changed since the last frame is converted again.
#pragma once

#include "platform/display.h"
#include "platform/host/placement.h"
#include "platform/host/rgb.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace platform::host {

// Where a 32-bit real pixel keeps its colour channels.
struct PixelLayout {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
    uint32_t opaque = 0; // bits always set (an alpha channel's)
};

class Frame {
public:
    Frame(Extent screen, Placement placement, PixelLayout layout);

    const Placement& Where() const { return placement_; }
    // The display was written inside `r` (desktop pixels).
    void Touch(const RECT& r);
    // The whole screen must be drawn again (a new surface, an expose).
    void TouchAll() { all_ = true; }
    // Whether an Update would change anything it knows of.
    bool Pending(const Display& display) const;

    // Brings the real screen's pixels (32-bit, `pitch` bytes a row) up to
    // date with the display; returns the real rectangles it changed, each to
    // be sent on. Pixels written again with what they held are not
    // converted; a change of the system palette converts only the pixels of
    // the slots whose colour changed.
    std::vector<ScreenRect> Update(const Display& display, uint8_t* pixels, int pitch);

private:
    using Slots = std::bitset<256>;

    void Restart(uint8_t* pixels, int pitch);
    void FindWrites(const Display& display, std::vector<RECT>& areas);
    void FindRecoloured(const Slots& recoloured, std::vector<RECT>& areas);
    ScreenRect Cover(const RECT& r) const;
    void Draw(const ScreenRect& real, uint8_t* pixels, int pitch) const;
    void DrawRow(const uint8_t* in, int x, int width, uint32_t* out) const;
    void DrawShrunk(const ScreenRect& real, uint8_t* pixels, int pitch) const;

    Extent screen_;
    Placement placement_;
    PixelLayout layout_;
    int factor_ = 0;          // each emulated pixel this many real ones wide; 0 when not whole
    long long rectangleCost_; // what one more rectangle costs to send, in desktop pixels
    std::vector<RECT> dirty_;
    bool all_ = true;
    uint32_t generation_ = 0;
    RgbPalette rgb_{};
    std::array<uint32_t, 256> colours_{};
    std::vector<uint8_t> shown_; // the desktop as last converted
    std::vector<Slots> used_;    // the slots each row of it holds, unless stale
    std::vector<uint8_t> stale_;
    std::vector<int> columns_, rows_; // the desktop pixel under each real one (not shrunk)
};

} // namespace platform::host
