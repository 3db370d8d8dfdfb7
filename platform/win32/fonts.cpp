// The Hebrew font's registration: for the whole session as Windows 3.1 did,
// or, where Windows refuses that, for this process alone (FR_PRIVATE),
// which is all the saver needs.
#include "platform/win32/adapter.h"

namespace win32 {

namespace {

bool bPrivate = false;

} // namespace

int AddFontResource16(LPCSTR lpFileName)
{
    bPrivate = false;
    const int n = AddFontResourceA(lpFileName);
    if (n != 0)
        return n;
    bPrivate = true;
    return AddFontResourceExA(lpFileName, FR_PRIVATE, nullptr);
}

BOOL RemoveFontResource16(LPCSTR lpFileName)
{
    return bPrivate ? RemoveFontResourceExA(lpFileName, FR_PRIVATE, nullptr) : RemoveFontResourceA(lpFileName);
}

} // namespace win32
