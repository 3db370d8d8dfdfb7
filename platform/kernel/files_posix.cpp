// The program's folders and files on Linux.
#include "platform/kernel/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

// The user's folder, nothing made; with `scoped`, this copy's scope inside it.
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
    return scoped && !Scope().empty() ? dir + "/" + Scope() : dir;
}

// Lets go of the temporary files this copy holds (so that other copies see
// them in use) whose names are gone: the program removed them.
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

// Removes the scoped folder once it is empty, and the user's folder when
// this copy made it and nothing else is in it.
void RemoveScopedFolders()
{
    if (Scope().empty())
        return;
    // Each only when empty: another copy's folder and files stay.
    rmdir(SystemDirectoryName(true).c_str());
    if (MadeUserFolder())
        rmdir(SystemDirectoryName(false).c_str());
    Scope().clear();
}

} // namespace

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

std::string TempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

void SweepTempFolder(const std::string& folder, const std::string& stem)
{
    ForgetRemovedTempFiles();
    RemoveStaleTempFiles(folder, stem);
}

unsigned ProcessNumber() { return unsigned(getpid()); }

Created CreateTempFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? Created::Taken : Created::Failed;
    flock(fd, LOCK_EX);
    HeldTempFiles()[path] = fd;
    return Created::Made;
}

bool WriteAll(int file, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(file, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool CloseFile(int file) { return close(file) == 0; }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

void ReleaseFolders()
{
    ForgetRemovedTempFiles();
    RemoveScopedFolders();
}

} // namespace platform::kernel
