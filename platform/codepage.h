// Windows-1252, the program's character set: the Unicode character of a
// byte; and Unicode written as the desktop's and terminal's UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

unsigned Cp1252ToUnicode(uint8_t byte);
// Appends one Unicode character, written in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

} // namespace platform
