// Where Linux keeps a show's place: one small file per quotation file in
// $XDG_STATE_HOME/dovrelin/ (~/.local/state/dovrelin/ by default).
#include "platform/host/show_place.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::host {
namespace {

constexpr size_t kLongest = 4096; // a kept place is a few dozen bytes

// The folder, made when `make` asks (with the state folder above it); empty
// when there is no home to put it in.
std::string StateFolder(bool make)
{
    std::string state;
    if (const char* set = std::getenv("XDG_STATE_HOME"); set && set[0] == '/') {
        state = set;
    } else {
        const char* home = std::getenv("HOME");
        const passwd* account = getpwuid(getuid());
        if (!(home && home[0] == '/') && account)
            home = account->pw_dir;
        if (!home || home[0] != '/')
            return {};
        state = std::string(home) + "/.local/state";
    }
    const std::string folder = state + "/dovrelin";
    if (make) {
        // Each step of the path as the XDG rules have it: the user's alone.
        for (size_t slash = 1; (slash = folder.find('/', slash)) != std::string::npos; ++slash)
            mkdir(folder.substr(0, slash).c_str(), 0700);
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

std::string FileName(uint64_t key)
{
    char name[40];
    std::snprintf(name, sizeof name, "/show-%016" PRIx64, key);
    return name;
}

} // namespace

std::optional<std::string> LoadShowText(uint64_t key)
{
    const std::string folder = StateFolder(false);
    if (folder.empty())
        return std::nullopt;
    const int fd = open((folder + FileName(key)).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid()) {
        char buffer[kLongest + 1];
        ssize_t n;
        while (text.size() <= kLongest && (n = read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(n));
    }
    close(fd);
    if (text.empty() || text.size() > kLongest)
        return std::nullopt;
    return text;
}

bool SaveShowText(uint64_t key, const std::string& text, std::string& error)
{
    const std::string folder = StateFolder(true);
    if (folder.empty()) {
        error = "cannot keep where the show stopped: there is no home folder";
        return false;
    }
    // A new file beside the old, renamed over it once it is whole on disk.
    std::string temp = folder + FileName(key) + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot keep where the show stopped in " + folder + ": " + std::strerror(errno);
        return false;
    }
    bool written = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    const int reason = errno;
    written = close(fd) == 0 && written;
    if (!written || rename(temp.c_str(), (folder + FileName(key)).c_str()) != 0) {
        error = "cannot keep where the show stopped in " + folder + ": " + std::strerror(written ? errno : reason);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace platform::host
