#include "platform/instance.h"
#include "platform/kernel/files.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

bool ClaimSingleInstance()
{
    // The lock is a socket name in the kernel's abstract namespace, for this
    // user and system folder: nothing on disk, and the kernel drops it when
    // the process ends, however it ends. The socket stays open for the life
    // of the process.
    static int fd = -1;
    if (fd >= 0)
        return true;
    const std::string key = std::to_string(geteuid()) + ":" + kernel::SystemDirectoryName(true);
    char name[64];
    uint64_t hash = 14695981039346656037ull; // FNV-1a: the same name in every build
    for (const char c : key)
        hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    const int n = std::snprintf(name, sizeof name, "dovrelin-%016llx", static_cast<unsigned long long>(hash));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name, size_t(n)); // sun_path[0] = 0: abstract
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true; // no lock to be had: let this copy run
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(n))) !=
        0) {
        close(fd);
        fd = -1;
        return false;
    }
    return true;
}

} // namespace platform
