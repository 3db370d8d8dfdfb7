#include "platform/kernel/files.h"
#include "platform/instance.h"
#include "platform/win31.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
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

// Whether this copy made the user's folder (and so may take it away).
bool& MadeUserFolder()
{
    static bool made = false;
    return made;
}

// The temporary files this process made with GetTempFileName, each held
// with an flock while its name stands: how another copy tells a file in use
// from one that a killed copy left behind.
std::map<std::string, int>& HeldTempFiles()
{
    static std::map<std::string, int> held;
    return held;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `path` is still the file this process made and holds under that name.
bool Held(const std::string& path, const struct stat& named)
{
    const auto it = HeldTempFiles().find(path);
    struct stat held;
    return it != HeldTempFiles().end() && fstat(it->second, &held) == 0 && SameFile(held, named);
}

// Whether a name is one that GetTempFileName makes for this prefix stem.
bool TempName(const std::string& name, const std::string& stem)
{
    const std::string head = "~" + stem;
    if (name.size() != head.size() + 8 || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - 4, 4, ".TMP") != 0)
        return false;
    return std::all_of(name.begin() + long(head.size()), name.end() - 4,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Removes the user's files of this stem that no running copy holds: a copy
// that was killed left them. A file changed in the last seconds is left
// alone, since a copy that is just starting may not hold its file yet.
void RemoveStaleTempFiles(const std::string& dir, const std::string& stem)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    const time_t recent = time(nullptr) - 5;
    while (const dirent* e = readdir(d)) {
        const std::string path = dir + "/" + e->d_name;
        struct stat named, opened;
        if (!TempName(e->d_name, stem) || lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != geteuid() || named.st_mtime > recent || HeldTempFiles().count(path))
            continue;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (fstat(fd, &opened) == 0 && SameFile(opened, named) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
    closedir(d);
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
    // be, and each the user's alone. A copy that ends removes the user's
    // folder when it is empty, so it may go between the two: then again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool made = true;
        for (const std::string& dir : {SystemDirectoryName(false), SystemDirectoryName(true)}) {
            if (mkdir(dir.c_str(), 0700) == 0) {
                if (dir == SystemDirectoryName(false))
                    MadeUserFolder() = true;
            } else if (errno != EEXIST) {
                if (errno != ENOENT)
                    return "";
                made = false;
                break;
            }
            if (!Private(dir))
                return "";
        }
        if (made)
            return SystemDirectoryName(true);
    }
    return "";
}

int CreateReplacing(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        if (Held(path, st)) {
            // A temporary file this process just made: written in place, so
            // that it stays held.
            const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
            struct stat opened;
            if (fd >= 0 && (fstat(fd, &opened) != 0 || !SameFile(opened, st))) {
                close(fd);
                return -1;
            }
            return fd;
        }
        // Anything else, a hard link too, is taken away, never written through.
        if (!S_ISDIR(st.st_mode))
            unlink(path.c_str());
    }
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void ForgetRemovedTempFiles()
{
    std::erase_if(HeldTempFiles(), [](const auto& entry) {
        struct stat named;
        if (lstat(entry.first.c_str(), &named) == 0 && Held(entry.first, named))
            return false;
        close(entry.second);
        return true;
    });
}

void RemoveScopedFolders()
{
    if (TheScope().empty())
        return;
    // Each only when empty: another copy's folder and files stay.
    rmdir(SystemDirectoryName(true).c_str());
    if (MadeUserFolder())
        rmdir(SystemDirectoryName(false).c_str());
    TheScope().clear();
}

} // namespace platform::kernel

void platform::ScopeSystemFolder(const std::string& scope) { kernel::TheScope() = scope; }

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
    ForgetRemovedTempFiles();
    RemoveStaleTempFiles(dir, stem);
    const UINT start = (UINT(getpid()) ^ (GetTickCount() << 4)) & 0xFFFF;
    for (UINT i = 0; i < 0x10000; ++i) {
        const UINT n = (start + i) & 0xFFFF;
        if (n == 0)
            continue;
        const std::string name = nameFor(n);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            flock(fd, LOCK_EX);
            HeldTempFiles()[name] = fd;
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
