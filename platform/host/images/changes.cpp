#include "platform/host/images/changes.h"

#include "platform/rect.h"

#include <bit>
#include <cstring>

namespace platform::host {
namespace {

uint64_t Word(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// How many bytes at the low addresses of a word that two loaded words share.
int SameFirst(uint64_t difference)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(difference) / 8;
    else
        return std::countl_zero(difference) / 8;
}

// How many bytes at the high addresses of a word that they share.
int SameLast(uint64_t difference)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::countl_zero(difference) / 8;
    else
        return std::countr_zero(difference) / 8;
}

} // namespace

Span Differ(const uint8_t* a, const uint8_t* b, int left, int right)
{
    // A long span is most often the same (a row of a still picture), which
    // memcmp tells fastest; a short one (a sprite's row) costs less than
    // the call, compared here a word at a time.
    constexpr int kLong = 64;
    if (right - left >= kLong && std::memcmp(a + left, b + left, size_t(right - left)) == 0)
        return Span{left, left};
    int first = left;
    for (; first + 8 <= right; first += 8)
        if (const uint64_t d = Word(a + first) ^ Word(b + first)) {
            first += SameFirst(d);
            break;
        }
    while (first < right && a[first] == b[first]) // the tail shorter than a word
        ++first;
    if (first == right)
        return Span{left, left};
    int last = right;
    for (; last - 8 >= first; last -= 8)
        if (const uint64_t d = Word(a + last - 8) ^ Word(b + last - 8)) {
            last -= SameLast(d);
            break;
        }
    while (a[last - 1] == b[last - 1])
        --last;
    return Span{first, last};
}

void Changes::Add(int y, Span s)
{
    if (s.Empty())
        return;
    const RECT row{s.left, y, s.right, y + 1};
    bound_ = IsEmpty(bound_) ? row : platform::Bound(bound_, row);
    if (!IsEmpty(open_)) {
        const RECT joined = platform::Bound(open_, row);
        if (Area(joined) <= Area(open_) + Area(row) + cost_) {
            open_ = joined;
            return;
        }
        done_.push_back(open_);
    }
    open_ = row;
}

std::vector<RECT> Changes::Rectangles() const
{
    std::vector<RECT> all = done_;
    if (!IsEmpty(open_))
        all.push_back(open_);
    return all;
}

} // namespace platform::host
