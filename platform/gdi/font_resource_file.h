// The bytes of a scalable font resource file (.FOT), written and read.
// Internal to platform/.
#pragma once

#include "platform/gdi/font_face.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gdi {

// The file that stands for a TrueType file; a hidden one gives no family
// name in its description.
std::vector<uint8_t> FontResourceFile(const FaceInfo& info, const std::string& ttf, bool hidden);

// The TrueType file that a font resource file names; empty when the bytes
// are not such a file.
std::string TrueTypeFileOf(const std::vector<uint8_t>& bytes);

} // namespace platform::gdi
