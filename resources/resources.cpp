/*
 * Describes the data blocks linked into the program as a table of typed resources, and tells the
 * platform which two types hold the quotations and the Hebrew font.
 */
#include "resources/resources.h"

extern "C" {
extern const unsigned char dovrelin_quotations[], dovrelin_quotations_end[];
extern const unsigned char dovrelin_hebrew_font[], dovrelin_hebrew_font_end[];
extern const unsigned char dovrelin_icon[], dovrelin_icon_end[];
extern const unsigned char dovrelin_icon_group[], dovrelin_icon_group_end[];
}

namespace {

constexpr unsigned short RT_ICON = 3;
constexpr unsigned short RT_GROUP_ICON = 14;

platform::Resource Entry(unsigned short type, const unsigned char* begin, const unsigned char* end)
{
    // The end symbol lies one past the last byte, so the difference is the size.
    return platform::Resource{type, 1, begin, size_t(end - begin)};
}

} // namespace

std::span<const platform::Resource> ProgramResources()
{
    // Static, because the returned span only points at the array.
    static const platform::Resource resources[] = {
        Entry(RT_QUOTATIONS, dovrelin_quotations, dovrelin_quotations_end),
        Entry(RT_HEBREW_FONT, dovrelin_hebrew_font, dovrelin_hebrew_font_end),
        Entry(RT_ICON, dovrelin_icon, dovrelin_icon_end),
        Entry(RT_GROUP_ICON, dovrelin_icon_group, dovrelin_icon_group_end),
    };
    return resources;
}

platform::UserText ProgramUserText() { return platform::UserText{RT_QUOTATIONS, RT_HEBREW_FONT}; }
