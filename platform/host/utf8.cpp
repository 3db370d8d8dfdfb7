/*
 * Converts byte by byte up to the terminating zero.
 */
#include "platform/host/utf8.h"

#include "platform/codepage.h"

namespace platform::host {

std::string Utf8(const char* text)
{
    std::string out;
    // Unsigned, so that 0xE9 is looked up as 233, not -23.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        AppendUtf8(out, Cp1252ToUnicode(*p));
    return out;
}

} // namespace platform::host
