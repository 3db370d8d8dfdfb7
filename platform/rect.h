// Rectangles as values, with the algebra that every drawing call clips by
// and that the hosts track changes with.
#pragma once

#include "platform/win31.h"

#include <algorithm>
#include <vector>

namespace platform {

// The rectangle of a size at a corner.
inline RECT RectAt(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// What two rectangles share; empty when they share nothing.
inline RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The smallest rectangle that holds both.
inline RECT Bound(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Whether two rectangles overlap or share an edge.
inline bool Meet(const RECT& a, const RECT& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

inline bool Contains(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

inline RECT Offset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Pixels inside; none for an empty rectangle.
inline long long Area(const RECT& r)
{
    return IsEmpty(r) ? 0 : (long long)(r.right - r.left) * (long long)(r.bottom - r.top);
}

// The parts of `r` outside `inside`, as up to four rectangles.
inline std::vector<RECT> Outside(const RECT& r, const RECT& inside)
{
    const RECT i = Intersect(r, inside);
    if (IsEmpty(i))
        return IsEmpty(r) ? std::vector<RECT>{} : std::vector<RECT>{r};
    std::vector<RECT> out;
    if (i.top > r.top)
        out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom)
        out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (i.left > r.left)
        out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right)
        out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    return out;
}

} // namespace platform
