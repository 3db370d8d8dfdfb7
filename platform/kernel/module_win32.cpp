/*
 * Asks Windows for the running program's path.
 */
#include "platform/kernel/module.h"

#include <windows.h>

namespace platform::kernel {

std::string ProgramPath()
{
    char path[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A count that fills the buffer means the path was cut, so it is treated as none.
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

std::string ProgramName()
{
    const std::string path = ProgramPath();
    return path.substr(path.find_last_of("\\/") + 1);
}

} // namespace platform::kernel
