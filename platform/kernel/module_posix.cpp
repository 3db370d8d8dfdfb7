/*
 * Finds the running program's path through the kernel's /proc link.
 */
#include "platform/kernel/module.h"

#include <unistd.h>

namespace platform::kernel {

std::string ProgramPath()
{
    char path[4096];
    // readlink adds no terminator, so the string is built from its count.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

std::string ProgramName()
{
    const std::string path = ProgramPath();
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace platform::kernel
