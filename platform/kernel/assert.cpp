/*
 * Reports a failed assertion in two message boxes, then runs the registered cleanup, tells the
 * active system, releases the single instance and ends the process with status 3.
 */
#include "platform/instance.h"
#include "platform/kernel/module.h"
#include "platform/system.h"
#include "platform/user/windows.h"
#include "platform/win31.h"

#include <cstdio>
#include <cstdlib>

namespace {

void (*g_cleanup)() = nullptr;

} // namespace

// One slot: a later call replaces the earlier cleanup, and null means none.
void SetAbortCleanup(void (*cleanup)()) { g_cleanup = cleanup; }

void _assert(const char* expression, const char* file, unsigned line)
{
    char message[512];
    // A longer text is cut to 511 characters and its terminator.
    std::snprintf(message, sizeof message, "Assertion failed: %s, file %s, line %u", expression, file, line);

    // The caption is the program's file name without its folders.
    const std::string name = platform::kernel::ProgramName();
    const char* caption = name.c_str();
    const UINT style = MB_ICONHAND | (platform::user::TaskHasWindow() ? MB_TASKMODAL : MB_SYSTEMMODAL);
    MessageBox(nullptr, message, caption, style);
    MessageBox(nullptr, "Program Aborted", caption, style);
    if (g_cleanup)
        g_cleanup();
    if (platform::System* system = platform::ActiveSystem())
        system->Aborting();
    platform::ReleaseSingleInstance();
    // Runs no destructors or atexit handlers, so whatever must be released has to be released
    // above.
    std::_Exit(3);
}
