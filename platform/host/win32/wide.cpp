/*
 * Converts text with two calls to Windows, one to measure and one to fill a string of that size;
 * empty input or a failed measurement gives an empty string.
 */
#include "platform/host/win32/wide.h"

#include <windows.h>

namespace platform::host::win32 {
namespace {

std::wstring Widen(UINT codePage, std::string_view text)
{
    // The explicit length means that the text needs no terminating null and n counts none.
    const int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

} // namespace

std::wstring ToWide(std::string_view utf8) { return Widen(CP_UTF8, utf8); }

std::string FromWide(std::wstring_view wide)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    // n counts bytes, not UTF-16 units: a single é gives 2.
    std::string utf8(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

} // namespace platform::host::win32
