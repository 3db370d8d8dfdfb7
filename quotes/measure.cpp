#include "quotes/measure.h"

namespace quotes {
namespace {

// The desktop the lines are laid out on, and the character heights the saver
// draws each kind of line with.
constexpr int kDesktopWidth = 640;
constexpr int kEnglishHeight = 36, kSourceHeight = 16, kFallbackHebrewHeight = 24;

// A line's width in the face the saver picks for it: English and source
// lines by name at their heights; Hebrew lines in the family of exactly that
// name at the size its enumeration gives, else in Arial.
int WidthOf(const QuotationText& t, const platform::FontProbe& fonts)
{
    if (t.kind == TextKind::English)
        return fonts.Width(t.face, -kEnglishHeight, t.text);
    if (t.kind == TextKind::Source)
        return fonts.Width(t.face, -kSourceHeight, t.text);
    if (const std::optional<int> height = fonts.EnumeratedHeight(t.face))
        return fonts.Width(t.face, *height, t.text);
    return fonts.Width("arial", -kFallbackHebrewHeight, t.text);
}

} // namespace

void WarnOfWideLines(QuotationCheck& check, const platform::FontProbe& fonts)
{
    for (const QuotationText& t : check.texts)
        if (const int width = WidthOf(t, fonts); width > kDesktopWidth)
            check.problems.push_back({t.line, true,
                                      std::string("the ") + KindName(t.kind) + " line is " + std::to_string(width) +
                                          " pixels wide in its font; the desktop is " + std::to_string(kDesktopWidth)});
}

} // namespace quotes
