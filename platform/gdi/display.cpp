/*
 * Holds the screen's pixels, the table of row pointers into them and the 256-slot system palette.
 * Scroll may reorder the table, so row y need not lie at y times the width in the buffer, and
 * pixels have to be reached through Row or Rows. Taking, releasing or recolouring a slot draws a
 * new generation number, which tells a caller that a colour it looked up earlier may be stale.
 */
#include "platform/display.h"

#include "platform/rect.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {
namespace {

// The 20 static colours of the standard Windows palette: ten at the bottom
// of the system palette, ten at the top.
constexpr PALETTEENTRY kStaticColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

std::unique_ptr<Display> g_display;

// Generations count across every display of the process, so that a colour
// looked up on one display is never taken for another's, even one made
// where the first lay.
uint32_t NewGeneration()
{
    static uint32_t last = 0;
    return ++last;
}

} // namespace

Display::Display(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), 0), rows_(size_t(height)),
      generation_(NewGeneration())
{
    // These pointers lead into pixels_, so that buffer must not be resized while the display
    // lives.
    for (int y = 0; y < height; ++y)
        rows_[size_t(y)] = pixels_.data() + size_t(y) * size_t(width);
    use_.fill(SlotUse::Free);
    for (int i = 0; i < kStaticLow; ++i) {
        system_[size_t(i)] = kStaticColours[i];
        use_[size_t(i)] = SlotUse::Static;
    }
    for (int i = kStaticHigh; i < 256; ++i) {
        // Slot 246 takes colour 10 of the table and slot 255 takes colour 19.
        system_[size_t(i)] = kStaticColours[i - kStaticHigh + kStaticLow];
        use_[size_t(i)] = SlotUse::Static;
    }
}

// Searches upwards from slot 10, so the lowest free slot is taken; the static slots at both ends
// are never given out.
int Display::TakeSlot(PALETTEENTRY colour, SlotUse use)
{
    for (int i = kStaticLow; i < kStaticHigh; ++i) {
        if (use_[size_t(i)] == SlotUse::Free) {
            use_[size_t(i)] = use;
            colour.peFlags = 0;
            system_[size_t(i)] = colour;
            generation_ = NewGeneration();
            return i;
        }
    }
    return -1;
}

void Display::ReleaseSlot(int slot)
{
    // A static slot, or a number outside the palette, is ignored without a new generation.
    if (slot >= kStaticLow && slot < kStaticHigh) {
        use_[size_t(slot)] = SlotUse::Free;
        system_[size_t(slot)] = PALETTEENTRY{0, 0, 0, 0};
        generation_ = NewGeneration();
    }
}

void Display::SetSlotColour(int slot, PALETTEENTRY colour)
{
    colour.peFlags = 0;
    system_[size_t(slot)] = colour;
    generation_ = NewGeneration();
}

// Compares squared distances in RGB. With only the static colours in use, RGB(200, 200, 200) gives
// slot 7, whose 192, 192, 192 is at 3 * 64 = 192, ahead of slot 8 at 528. The strict comparison
// below is what leaves a tie with the lower slot.
uint8_t Display::Nearest(COLORREF rgb) const
{
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < 256; ++i) {
        if (use_[size_t(i)] == SlotUse::Free || use_[size_t(i)] == SlotUse::Reserved)
            continue;
        const PALETTEENTRY& e = system_[size_t(i)];
        const int dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    return uint8_t(best);
}

std::vector<uint8_t> Display::Pixels() const
{
    std::vector<uint8_t> copy(size_t(width_) * size_t(height_));
    // Row by row, because after a scroll the buffer's own order may differ from the screen's.
    for (int y = 0; y < height_; ++y)
        std::memcpy(copy.data() + size_t(y) * size_t(width_), Row(y), size_t(width_));
    return copy;
}

void Display::Scroll(const RECT& area, int dx, int dy)
{
    const RECT clip = Intersect(area, RECT{0, 0, width_, height_});
    const int left = clip.left, right = clip.right, top = clip.top, bottom = clip.bottom;
    const int w = right - left, h = bottom - top;
    // A move as wide or as high as the rectangle would bring no pixel to a place inside it, so
    // nothing changes.
    if (IsEmpty(clip) || (dx == 0 && dy == 0) || std::abs(dx) >= w || std::abs(dy) >= h)
        return;
    // Beyond half the height, some uncovered rows would find their old pixels no longer dy rows
    // away inside the rectangle. With rows 0 to 9 and dy = -3, rows 0 to 6 take the buffers of
    // rows 3 to 9, and rows 7 to 9 are refilled from rows 4 to 6, which now hold what they showed.
    if (dx == 0 && w == width_ && 2 * std::abs(dy) <= h) {
        // Whole rows: rotate the row table. The uncovered rows then hold the
        // buffers of the rows that left; they take back what they showed,
        // which now lies dy rows away.
        auto first = rows_.begin() + top, last = rows_.begin() + bottom;
        std::rotate(first, dy < 0 ? first - dy : last - dy, last);
        const int from = dy < 0 ? bottom + dy : top, to = dy < 0 ? bottom : top + dy;
        for (int y = from; y < to; ++y)
            std::memcpy(rows_[size_t(y)], rows_[size_t(y + dy)], size_t(width_));
        return;
    }
    // The columns that stay inside: for left = 0, w = 10 and dx = -2, eight pixels go from column
    // 2 to column 0.
    const int n = w - std::abs(dx);
    const int srcLeft = left + std::max(0, -dx), dstLeft = left + std::max(0, dx);
    // Moving up starts at the top and moving down at the bottom, so each source row is read before
    // it is overwritten. When dy is 0 a row moves onto itself, which needs memmove.
    if (dy <= 0) {
        for (int y = top - dy; y < bottom; ++y)
            std::memmove(Row(y + dy) + dstLeft, Row(y) + srcLeft, size_t(n));
    } else {
        for (int y = bottom - 1 - dy; y >= top; --y)
            std::memmove(Row(y + dy) + dstLeft, Row(y) + srcLeft, size_t(n));
    }
}

PALETTEENTRY StaticColour(int i) { return kStaticColours[i]; }

// Null until a display is installed and after it is removed. Installing another destroys the
// former one, so a kept pointer does not outlast that call.
Display* ActiveDisplay() { return g_display.get(); }

void InstallDisplay(int width, int height) { g_display = std::make_unique<Display>(width, height); }

void RemoveDisplay() { g_display.reset(); }

} // namespace platform
