#include "idle/single.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace idle {
namespace {

struct Lock {
    int fd = -1;
    std::string path;
    ~Lock() { Release(); }
    void Release()
    {
        if (fd < 0)
            return;
        unlink(path.c_str()); // while still held, so no watcher locks a file without a name
        close(fd);
        fd = -1;
    }
};
Lock g_lock;

// The display's name as a file name: letters, digits and "-.:" as they
// are, every other byte as _ and two hex digits, so that no two displays
// share a file.
std::string FileName(const std::string& display)
{
    std::string name = "dovrelin-idle-";
    for (const char c : display) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == ':')
            name += c;
        else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "_%02x", byte);
            name += escaped;
        }
    }
    // A file name has at most 255 bytes.
    if (name.size() > 240)
        name = name.substr(0, 200) + "-" + std::to_string(std::hash<std::string>{}(display));
    return name + ".lock";
}

} // namespace

Claim ClaimDisplay(const std::string& display, std::string& error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/') {
        error = "XDG_RUNTIME_DIR is not set: the session has no folder of its own for the watcher's lock";
        return Claim::Failed;
    }
    const std::string path = std::string(runtime) + "/" + FileName(display);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = "cannot open " + path + ": " + std::strerror(errno);
            return Claim::Failed;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return Claim::Taken;
        }
        // A watcher that was ending may have removed the file after it was
        // opened here: the lock counts only on the file that has the name.
        struct stat locked, named;
        if (fstat(fd, &locked) == 0 && lstat(path.c_str(), &named) == 0 && locked.st_ino == named.st_ino &&
            locked.st_dev == named.st_dev) {
            g_lock.fd = fd;
            g_lock.path = path;
            return Claim::Ours;
        }
        close(fd);
    }
    error = "cannot hold the lock " + path;
    return Claim::Failed;
}

void ReleaseDisplay() { g_lock.Release(); }

} // namespace idle
