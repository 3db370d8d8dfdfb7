// The one-copy rule on Windows: a named mutex of the user's session, owned
// by the copy that runs. Windows gives it up when the process ends, however
// it ends, and the next copy then owns it as an abandoned one.
#include "platform/instance.h"
#include "platform/kernel/files.h"

#include <windows.h>

namespace platform {
namespace {

HANDLE g_mutex = nullptr;

// One name for each scope, as on Linux each scope's folder has its lock; a
// mutex's name may hold any character but the backslash.
std::string MutexName()
{
    std::string name = "Local\\Dovrelin.ScreenSaver";
    if (!kernel::Scope().empty())
        name += "." + kernel::Scope();
    for (size_t i = sizeof "Local\\" - 1; i < name.size(); ++i)
        if (name[i] == '\\')
            name[i] = '_';
    return name;
}

} // namespace

bool ClaimSingleInstance()
{
    if (g_mutex)
        return true;
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, MutexName().c_str());
    if (!mutex)
        return true; // no mutex to share: this copy runs
    const DWORD wait = WaitForSingleObject(mutex, 0);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
        g_mutex = mutex;
        return true;
    }
    CloseHandle(mutex);
    return false;
}

void ReleaseSingleInstance()
{
    if (g_mutex) {
        ReleaseMutex(g_mutex);
        CloseHandle(g_mutex);
        g_mutex = nullptr;
    }
    kernel::ReleaseFolders();
}

} // namespace platform
