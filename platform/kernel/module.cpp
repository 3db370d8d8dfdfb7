/*
 * Copies the running program's path into the caller's buffer, cut to fit.
 */
#include "platform/kernel/module.h"
#include "platform/win31.h"

#include <algorithm>
#include <cstring>

int GetModuleFileName(HINSTANCE, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const std::string path = platform::kernel::ProgramPath();
    if (path.empty())
        return 0;
    // One byte stays free for the terminator: size 4 takes at most 3 characters.
    const size_t copied = std::min(path.size(), size_t(size) - 1);
    std::memcpy(buffer, path.data(), copied);
    buffer[copied] = '\0';
    return int(copied);
}
