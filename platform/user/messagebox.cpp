/*
 * Passes a message box to the host; with none installed, prints it to stderr and answers IDOK.
 */
#include "platform/system.h"
#include "platform/win31.h"

#include <cstdio>

int MessageBox(HWND, LPCSTR text, LPCSTR caption, UINT style)
{
    if (platform::System* system = platform::ActiveSystem())
        return system->MessageBox(text ? text : "", caption ? caption : "", style);
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    return IDOK;
}
