// Text the program writes (Windows-1252) as the desktop's and terminal's
// UTF-8.
#pragma once

#include <string>

namespace platform::host {

std::string Utf8(const char* text);
// Appends one Unicode character, written in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

} // namespace platform::host
