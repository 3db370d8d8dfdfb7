#include "platform/kernel/files.h"
#include "platform/instance.h"
#include "platform/win31.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::kernel {
namespace {

// A folder the program may write into: a real folder of the user's that no
// one else can write to.
bool Private(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string& TheScope()
{
    static std::string scope;
    return scope;
}

std::string TempDirectory()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

} // namespace

std::string SystemDirectoryName(bool scoped)
{
    std::string dir;
    if (const char* set = std::getenv("DOVRELIN_SYSTEM_DIR"); set && *set)
        dir = set;
    else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        dir = std::string(runtime) + "/dovrelin";
    else
        dir = "/tmp/dovrelin-" + std::to_string(geteuid());
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return scoped && !TheScope().empty() ? dir + "/" + TheScope() : dir;
}

std::string SystemDirectory()
{
    // The user's folder, then this copy's scope inside it: each made if need
    // be, and each the user's alone.
    for (const std::string& dir : {SystemDirectoryName(false), SystemDirectoryName(true)}) {
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return "";
        if (!Private(dir))
            return "";
    }
    return SystemDirectoryName(true);
}

int CreateReplacing(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
            const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0)
                fchmod(fd, 0600);
            return fd;
        }
        if (!S_ISDIR(st.st_mode))
            unlink(path.c_str());
    }
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace platform::kernel

void platform::ScopeSystemFolder(const std::string& scope) { kernel::TheScope() = scope; }

void platform::ReleaseSystemScope()
{
    if (kernel::TheScope().empty())
        return;
    rmdir(kernel::SystemDirectoryName(true).c_str()); // only when empty: another copy's files stay
    kernel::TheScope().clear();
}

using namespace platform::kernel;

UINT GetSystemDirectory(LPSTR buffer, UINT size)
{
    const std::string dir = SystemDirectory();
    if (dir.empty())
        return 0;
    if (!buffer || dir.size() + 1 > size)
        return UINT(dir.size() + 1); // the size the buffer needs
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return UINT(dir.size());
}

// Names as Windows 3.1 made them: "~", the prefix's first three characters,
// four hexadecimal digits, ".TMP", in the temporary folder. With unique 0
// the file is made, empty, under a number not yet in use. The buffer holds
// 144 characters; a name that would not fit is not made and 0 is returned.
UINT GetTempFileName(BYTE, LPCSTR prefix, UINT unique, LPSTR tempFile)
{
    if (!tempFile)
        return 0;
    tempFile[0] = '\0';
    const std::string dir = TempDirectory();
    const std::string stem = std::string(prefix ? prefix : "").substr(0, 3);
    auto nameFor = [&](UINT n) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04X", n & 0xFFFF);
        return dir + "/~" + stem + digits + ".TMP";
    };
    if (nameFor(0).size() > 143)
        return 0;
    if (unique != 0) {
        const std::string name = nameFor(unique);
        std::memcpy(tempFile, name.c_str(), name.size() + 1);
        return unique & 0xFFFF;
    }
    const UINT start = (UINT(getpid()) ^ (GetTickCount() << 4)) & 0xFFFF;
    for (UINT i = 0; i < 0x10000; ++i) {
        const UINT n = (start + i) & 0xFFFF;
        if (n == 0)
            continue;
        const std::string name = nameFor(n);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            std::memcpy(tempFile, name.c_str(), name.size() + 1);
            return n;
        }
        if (errno != EEXIST)
            return 0;
    }
    return 0;
}

HFILE _lcreat(LPCSTR path, int)
{
    if (!path)
        return HFILE_ERROR;
    const int fd = CreateReplacing(path);
    return fd < 0 ? HFILE_ERROR : fd;
}

LONG _hwrite(HFILE file, const void* buffer, LONG count)
{
    if (file < 0 || count < 0 || (!buffer && count > 0))
        return HFILE_ERROR;
    const char* p = static_cast<const char*>(buffer);
    LONG done = 0;
    while (done < count) {
        const ssize_t n = write(file, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return HFILE_ERROR;
        done += LONG(n);
    }
    return done;
}

HFILE _lclose(HFILE file) { return close(file) == 0 ? 0 : HFILE_ERROR; }
