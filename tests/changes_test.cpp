// Where two rows differ: the first and the last pixel that are not the same,
// for spans short and long, at every place and offset.
#include "platform/host/images/changes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform::host {
namespace {

// The span as its definition says, one pixel at a time.
Span Naive(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int left, int right)
{
    int first = left;
    while (first < right && a[size_t(first)] == b[size_t(first)])
        ++first;
    if (first == right)
        return Span{left, left};
    int last = right;
    while (a[size_t(last - 1)] == b[size_t(last - 1)])
        --last;
    return Span{first, last};
}

TEST(Differ, FindsTheFirstAndLastDifferenceInSpansShortAndLong)
{
    // Lengths either side of a word and of where the whole span is first
    // compared at once; differences at each end, in the middle, and none.
    for (const int left : {0, 3, 8}) {
        for (int length = 0; length <= 140; ++length) {
            const int right = left + length;
            std::vector<uint8_t> a(size_t(right + 16), 7), b = a;
            ASSERT_TRUE(Differ(a.data(), b.data(), left, right).Empty()) << left << " " << length;
            for (int i = left; i < right; ++i) {
                for (const int j : {i, (i + right) / 2, right - 1}) {
                    if (j < i)
                        continue;
                    std::vector<uint8_t> c = b;
                    c[size_t(i)] = 9;
                    c[size_t(j)] = 9;
                    // Differences outside the span are not looked at.
                    if (left > 0)
                        c[size_t(left - 1)] = 9;
                    c[size_t(right)] = 9;
                    ASSERT_EQ(Differ(a.data(), c.data(), left, right), Naive(a, c, left, right))
                        << left << " " << length << " " << i << " " << j;
                }
            }
        }
    }
}

} // namespace
} // namespace platform::host
