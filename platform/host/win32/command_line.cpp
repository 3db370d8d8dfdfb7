#include "platform/host/win32/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// Whether the switch at `sz` (its letters, after the '/' or '-') is `word`
// alone, in any case.
bool IsWord(const char* sz, const char* word)
{
    const size_t n = std::strlen(word);
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(sz[i])) != word[i])
            return false;
    sz += n;
    while (IsBlank(*sz))
        sz++;
    return *sz == '\0';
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
    if (IsWord(sz + 1, "install"))
        return {Mode::Install, 0};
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
