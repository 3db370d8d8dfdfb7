// The picture on the real screen: the emulated display turned into 32-bit
// pixels through the system palette and laid out by its placement. Only
// what changed since the last frame is converted again.
#pragma once

#include "platform/display.h"
#include "platform/host/placement.h"
#include "platform/host/rgb.h"
#include "platform/host/zeroed.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::host {

// Real pixels `to` now show what lay `dx`, `dy` away: a scroll of the
// display, followed on the screen by a copy of what it already shows. Only
// the pixels inside `changed` differ from what they showed before. `to` is
// the part of a scroll of `area` where it changes anything; the moves of one
// scroll share its `step`, counted from 0 at each update.
struct Moved {
    ScreenRect to;
    int dx = 0;
    int dy = 0;
    std::vector<ScreenRect> changed;
    ScreenRect area;
    int step = 0;
};

// A frame's moves as one copy: the steps of one scroll of one area, each by
// offsets of the same sign as the others', leave each pixel of the area
// whose source lies inside it showing what lay their sum away before them.
struct OneMove {
    ScreenRect kept; // those pixels
    int dx = 0;
    int dy = 0;
};
// Nothing when the moves are not so (scrolls of other areas, or back and
// forth), or leave nothing in place.
std::optional<OneMove> AsOneMove(const std::vector<Moved>& moves);

// Real pixels `area` all of `colour`, filled on the screen itself.
struct Filled {
    ScreenRect area;
    uint32_t colour = 0;
};

// Where a 32-bit real pixel keeps its colour channels.
struct PixelLayout {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
    uint32_t opaque = 0; // bits always set (an alpha channel's)
};

class Frame {
public:
    // `shownAt`: each of the screen's pixels is shown later as that many
    // across and down (the X server scales them), which makes a rectangle's
    // setting up cheaper against its pixels.
    Frame(Extent screen, Placement placement, PixelLayout layout, int shownAt = 1);

    const Placement& Where() const { return placement_; }
    // The display was written inside `r` (desktop pixels).
    void Touch(const RECT& r);
    // The display's pixels inside `area` moved by (dx, dy), as a scroll moves
    // them: the frame moves its own copy alike, so that only what the move
    // uncovers or what was written is converted again.
    void Scroll(const RECT& area, int dx, int dy);
    // The whole screen must be drawn again (a new surface, an expose).
    void TouchAll() { all_ = true; }
    // Whether an Update would change anything it knows of.
    bool Pending(const Display& display) const;

    // Brings the real screen's pixels (32-bit, `pitch` bytes a row) up to
    // date with the display; returns the real rectangles it changed, each to
    // be sent on. Pixels written again with what they held are not
    // converted; a change of the system palette converts only the pixels of
    // the slots whose colour changed. Scrolls since the last update are
    // moved in `pixels` and among the rectangles returned, or, given
    // `moves`, handed over there in order instead, to be done on the screen
    // before the rectangles are sent. A first frame's ground (the view in
    // slot 0's colour, black around it) is written into `pixels` and sent
    // whole, or, given `fills`, handed over there to be filled on the screen
    // first, and `pixels` then hold only the rectangles returned.
    std::vector<ScreenRect> Update(const Display& display, uint8_t* pixels, int pitch,
                                   std::vector<Moved>* moves = nullptr, std::vector<Filled>* fills = nullptr);

private:
    using Slots = std::bitset<256>;

    struct Move {
        RECT to; // desktop pixels
        int dx, dy;
        std::vector<RECT> changed;
        RECT area;
        int step;
    };

    void Restart(uint8_t* pixels, int pitch, std::vector<Filled>* fills);
    // A shown row is of one colour but for pixels [left, right).
    static constexpr int16_t kUnknown = -1;
    struct Ground {
        int16_t colour = kUnknown;
        int16_t left = 0;
        int16_t right = 0;
    };
    const Ground& GroundOf(int y);
    Ground MeasureGround(int y) const;
    std::vector<RECT> Bands(const RECT& area, int dy);
    void ApplyMoves(uint8_t* pixels, int pitch, std::vector<Moved>* moves, std::vector<ScreenRect>& changed);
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
    bool whole_ = false;      // and as many high
    long long rectangleCost_; // what one more rectangle costs to send, in desktop pixels
    std::vector<RECT> dirty_;
    bool all_ = true;
    uint32_t generation_ = 0;
    RgbPalette rgb_{};
    std::array<uint32_t, 256> colours_{};
    Zeroed<uint8_t> shown_;   // the desktop as last converted
    bool fresh_ = true;       // and still as made: all slot 0
    std::vector<Slots> used_; // the slots each row of it holds, unless stale
    std::vector<uint8_t> stale_;
    std::vector<Ground> ground_;      // per shown row, once known
    std::vector<Move> moves_;         // scrolls not yet on the screen
    int steps_ = 0;                   // and how many scrolls they are
    std::vector<int> columns_, rows_; // the desktop pixel under each real one (not shrunk)
};

} // namespace platform::host
