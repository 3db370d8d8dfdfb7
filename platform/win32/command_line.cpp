#include "platform/win32/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace win32 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A window number as Windows writes it on the command line: decimal digits,
// after a colon or blanks. Null when there is none, or when it is followed
// by anything but blanks.
HWND WindowNumber(const char* sz)
{
    if (*sz == ':')
        sz++;
    while (IsBlank(*sz))
        sz++;
    if (!std::isdigit(static_cast<unsigned char>(*sz)))
        return nullptr;
    char* pEnd = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(sz, &pEnd, 10);
    if (errno == ERANGE)
        return nullptr;
    while (IsBlank(*pEnd))
        pEnd++;
    if (*pEnd != '\0' || n == 0 || n > UINTPTR_MAX)
        return nullptr;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(n));
}

} // namespace

SaverCommand ParseCommandLine(const char* szCmdLine)
{
    const char* sz = szCmdLine ? szCmdLine : "";
    while (IsBlank(*sz))
        sz++;
    if (*sz == '\0')
        return {Mode::Configure, nullptr};
    if (*sz != '/' && *sz != '-')
        return {Mode::Run, nullptr};
    switch (std::tolower(static_cast<unsigned char>(sz[1]))) {
    case 'c': return {Mode::Configure, WindowNumber(sz + 2)};
    case 'a': return {Mode::ChangePassword, nullptr};
    case 'p': {
        const HWND hwnd = WindowNumber(sz + 2);
        return {hwnd ? Mode::Preview : Mode::Invalid, hwnd};
    }
    default: return {Mode::Run, nullptr};
    }
}

} // namespace win32
