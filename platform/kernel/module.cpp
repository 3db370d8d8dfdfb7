#include "platform/win31.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

int GetModuleFileName(HINSTANCE, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    const size_t copied = std::min<size_t>(size_t(n), size_t(size) - 1);
    std::memcpy(buffer, path, copied);
    buffer[copied] = '\0';
    return int(copied);
}
