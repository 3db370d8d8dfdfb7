#include "quotes/shown.h"

#include "platform/codepage.h"

#include <cstdio>

namespace quotes {
namespace {

// The characters shown as themselves: letters, digits and punctuation of the
// scripts a quotation file is written in. Whatever is not here is shown by
// its code alone: controls (C0 and C1), marks of direction (U+202E flips the
// rest of a terminal's line), spaces and separators, combining marks.
// tools/build_quotations.py shows the same.
struct Range {
    char32_t first, last;
};
constexpr Range kVisible[] = {
    {0x21, 0x7E},     {0xA1, 0xAC},     {0xAE, 0x17F},    {0x192, 0x192},   {0x2C6, 0x2C6},
    {0x2DC, 0x2DC},   {0x386, 0x3CE},   {0x400, 0x45F},   {0x5D0, 0x5EA},   {0x5F3, 0x5F4},
    {0x2010, 0x2027}, {0x2030, 0x203A}, {0x20AC, 0x20AC}, {0x2122, 0x2122},
};

bool Visible(char32_t c)
{
    for (const Range& r : kVisible)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

} // namespace

std::string Shown(char32_t c)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    if (!Visible(c))
        return code;
    std::string s = "'";
    platform::AppendUtf8(s, c);
    return s + "' (" + code + ")";
}

} // namespace quotes
