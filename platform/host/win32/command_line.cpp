#include "platform/host/win32/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace platform::host::win32 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A window number as Windows writes it on the command line: decimal digits,
// after a colon or blanks. Null when there is none, or when it is followed
// by anything but blanks.
uintptr_t WindowNumber(const char* sz)
{
    if (*sz == ':')
        sz++;
    while (IsBlank(*sz))
        sz++;
    if (!std::isdigit(static_cast<unsigned char>(*sz)))
        return 0;
    char* pEnd = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(sz, &pEnd, 10);
    if (errno == ERANGE)
        return 0;
    while (IsBlank(*pEnd))
        pEnd++;
    if (*pEnd != '\0' || n == 0 || n > UINTPTR_MAX)
        return 0;
    return static_cast<uintptr_t>(n);
}

} // namespace

SaverCommand ParseCommandLine(const char* szCmdLine)
{
    const char* sz = szCmdLine ? szCmdLine : "";
    while (IsBlank(*sz))
        sz++;
    if (*sz == '\0')
        return {Mode::Configure, 0};
    if (*sz != '/' && *sz != '-')
        return {Mode::Run, 0};
    switch (std::tolower(static_cast<unsigned char>(sz[1]))) {
    case 'c': return {Mode::Configure, WindowNumber(sz + 2)};
    case 'a': return {Mode::ChangePassword, 0};
    case 'p': {
        const uintptr_t window = WindowNumber(sz + 2);
        return {window ? Mode::Preview : Mode::Invalid, window};
    }
    default: return {Mode::Run, 0};
    }
}

} // namespace platform::host::win32
