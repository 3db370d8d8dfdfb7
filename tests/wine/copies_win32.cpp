/*
 * Starts further processes of the running program and keeps their handles in one map under small
 * numbers, which Wait and Kill look up.
 */
#include "tests/wine/copies_win32.h"

#include <windows.h>

#include <map>

namespace copies {
namespace {

std::map<int, PROCESS_INFORMATION>& Running()
{
    static std::map<int, PROCESS_INFORMATION> running;
    return running;
}

} // namespace

int Start(const std::string& arguments)
{
    char self[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    // A result that fills the buffer means that the path was cut short.
    if (n == 0 || n >= sizeof self)
        return -1;
    std::string line = "\"";
    line.append(self).append("\" ").append(arguments);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    // Only the process handle is needed later; Wait closes that one.
    CloseHandle(process.hThread);
    static int last = 0;
    const int copy = ++last;
    Running()[copy] = process;
    return copy;
}

int Wait(int copy, int seconds)
{
    const auto it = Running().find(copy);
    // On a timeout the entry stays, so the copy can still be killed or waited for again.
    if (it == Running().end() || WaitForSingleObject(it->second.hProcess, DWORD(seconds) * 1000) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(it->second.hProcess, &code);
    CloseHandle(it->second.hProcess);
    Running().erase(it);
    return int(code);
}

// Leaves the entry and its handle in place: a Wait has to follow, which returns the 9 given here
// and closes the handle.
void Kill(int copy)
{
    const auto it = Running().find(copy);
    if (it != Running().end())
        TerminateProcess(it->second.hProcess, 9);
}

unsigned ProcessId() { return unsigned(GetCurrentProcessId()); }

void Pause(int milliseconds) { Sleep(DWORD(milliseconds)); }

void PauseForever()
{
    for (;;)
        Sleep(INFINITE);
}

} // namespace copies
