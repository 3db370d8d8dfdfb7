// Text the program writes (Windows-1252) as the desktop's and terminal's
// UTF-8.
#pragma once

#include <string>

namespace platform::host {

std::string Utf8(const char* text);

} // namespace platform::host
