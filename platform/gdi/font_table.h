// The font table: the families installed on the system (system_fonts.h)
// plus those added by AddFontResource, and the font mapper that picks a
// face for a LOGFONT. Internal to platform/.
#pragma once

#include "platform/gdi/font_face.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::gdi {

struct FaceEntry {
    FontSource source;
    int index = 0;
    std::string style;
    int weight = FW_NORMAL;
    bool italic = false;
    std::string addedBy;                          // the font resource file that added it; empty for system fonts
    mutable std::shared_ptr<const FaceInfo> info; // read when first needed
    const FaceInfo* Info() const;
};

struct Family {
    std::string name;
    std::vector<FaceEntry> faces;
};

// Families in a stable order: by name, byte by byte.
const std::vector<Family>& Families();

// The face a LOGFONT asks for: its family by name regardless of letter case,
// else what the system substitutes for the name (Arial: Liberation Sans,
// where there is no Arial), else the default sans-serif face. Null only when no font can be read.
std::shared_ptr<const FaceInfo> MapFont(const LOGFONT& lf);

// The family's face closest to a weight and slant.
const FaceEntry* ClosestFace(const Family& family, int weight, bool italic);

// Adds the faces of a TrueType file; how many were added.
int AddFontFile(const std::string& path, const std::string& addedBy);
// Takes out every face that a font resource file added.
bool RemoveFontsAddedBy(const std::string& addedBy);

} // namespace platform::gdi
