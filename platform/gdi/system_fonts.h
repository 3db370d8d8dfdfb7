// The fonts the system has, and the families it puts in place of a name it
// lacks, in terms of no Windows 3.1 type: what the font table starts from.
// Internal to platform/: system_fonts_fontconfig.cpp on Linux,
// system_fonts_win32.cpp on Windows.
#pragma once

#include "platform/gdi/font_source.h"

#include <string>
#include <vector>

namespace platform::gdi {

// A face that the system lists with its names.
struct SystemFace {
    FontSource source;
    int index = 0;
    std::string family;
    std::string style;
    int weight = 400;
    bool italic = false;
};

// Faces listed by name (fontconfig's), and fonts whose faces the table reads
// itself (the files Windows lists, the fonts built into the program).
struct InstalledFonts {
    std::vector<SystemFace> faces;
    std::vector<FontSource> files;
};

InstalledFonts SystemFonts();

// The families to try, best first, for a name the font table does not
// have; "sans-serif" gives the default face.
std::vector<std::string> SubstitutesFor(const std::string& family);

} // namespace platform::gdi
