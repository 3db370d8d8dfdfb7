// Text between the UTF-8 that the program's modules use and the UTF-16 of
// Windows' wide calls.
#pragma once

#include <string>
#include <string_view>

namespace platform::host::win32 {

std::wstring ToWide(std::string_view utf8);
std::string FromWide(std::wstring_view wide);

} // namespace platform::host::win32
