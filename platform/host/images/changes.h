// Where two pictures of 8-bit pixels differ, found a word at a time and
// gathered into rectangles that are cheap to send on. The live frame and
// the recorder both find what changed this way.
#pragma once

#include "platform/win31.h"

#include <cstdint>
#include <vector>

namespace platform::host {

// Pixels [left, right) of a row; empty when right <= left.
struct Span {
    int left = 0;
    int right = 0;
    bool Empty() const { return right <= left; }
    bool operator==(const Span&) const = default;
};

// From the first pixel of [left, right) where rows `a` and `b` differ to
// the last one; empty when they are equal there.
Span Differ(const uint8_t* a, const uint8_t* b, int left, int right);

// The changed spans of rows, given top to bottom, gathered into disjoint
// rectangles: a row's span joins the rectangle above it (across the rows
// between) while that costs less than a rectangle of its own, a rectangle
// costing `rectangleCost` pixels more than its area.
class Changes {
public:
    explicit Changes(long long rectangleCost) : cost_(rectangleCost) {}

    void Add(int y, Span s);
    // The rectangles, top to bottom.
    std::vector<RECT> Rectangles() const;
    // One rectangle that holds every change; empty when nothing changed.
    RECT Bound() const { return bound_; }

private:
    long long cost_;
    std::vector<RECT> done_;
    RECT open_{};
    RECT bound_{};
};

} // namespace platform::host
