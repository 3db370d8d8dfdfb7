// Windows-1252, the program's character set: the Unicode character of a byte.
#pragma once

#include <cstdint>

namespace platform {

unsigned Cp1252ToUnicode(uint8_t byte);

} // namespace platform
