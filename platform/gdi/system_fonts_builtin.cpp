// The system's fonts in a web page, which lists none: the two built into the
// program (builtin_fonts_web.S.in), the faces the Linux build draws with for
// Arial and Arial Narrow, and those names mapped to them as fontconfig maps
// them; every other name gets Liberation Sans.
#include "platform/gdi/system_fonts.h"

#include <cctype>

extern "C" {
extern const unsigned char dovrelin_liberation_sans[], dovrelin_liberation_sans_end[];
extern const unsigned char dovrelin_liberation_sans_narrow[], dovrelin_liberation_sans_narrow_end[];
}

namespace platform::gdi {
namespace {

FontSource BuiltIn(const unsigned char* begin, const unsigned char* end)
{
    return FontSource{"", {begin, size_t(end - begin)}, nullptr};
}

} // namespace

InstalledFonts SystemFonts()
{
    InstalledFonts fonts;
    fonts.files.push_back(BuiltIn(dovrelin_liberation_sans, dovrelin_liberation_sans_end));
    fonts.files.push_back(BuiltIn(dovrelin_liberation_sans_narrow, dovrelin_liberation_sans_narrow_end));
    return fonts;
}

std::vector<std::string> SubstitutesFor(const std::string& family)
{
    std::string key = family;
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (key == "arial narrow")
        return {"Liberation Sans Narrow"};
    return {"Liberation Sans"};
}

} // namespace platform::gdi
