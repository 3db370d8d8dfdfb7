#include "platform/instance.h"
#include "platform/system.h"
#include "platform/user/windows.h"
#include "platform/win31.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void (*g_cleanup)() = nullptr;

} // namespace

void SetAbortCleanup(void (*cleanup)()) { g_cleanup = cleanup; }

void _assert(const char* expression, const char* file, unsigned line)
{
    char message[512];
    std::snprintf(message, sizeof message, "Assertion failed: %s, file %s, line %u", expression, file, line);

    // The caption is the program's file name without its folders ('/' is
    // this platform's separator, as the backslash was Windows').
    char path[512];
    const char* caption = "";
    if (GetModuleFileName(nullptr, path, sizeof path) > 0) {
        const char* slash = std::strrchr(path, '/');
        caption = slash ? slash + 1 : path;
    }
    const UINT style = MB_ICONHAND | (platform::user::TaskHasWindow() ? MB_TASKMODAL : MB_SYSTEMMODAL);
    MessageBox(nullptr, message, caption, style);
    MessageBox(nullptr, "Program Aborted", caption, style);
    if (g_cleanup)
        g_cleanup();
    if (platform::System* system = platform::ActiveSystem())
        system->Aborting();
    platform::ReleaseSingleInstance();
    std::_Exit(3);
}
