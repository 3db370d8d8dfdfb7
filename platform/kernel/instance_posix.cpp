// The one-copy rule on Linux: an flock in the system folder.
#include "platform/files.h"
#include "platform/instance.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders_posix.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// The lock is an flock on a file in the system folder: only the user can
// reach it, every spelling of the folder leads to the same file, and the
// kernel drops the lock when the process ends, however it ends.
struct Lock {
    int fd = -1;
    std::string path;
};
Lock g_lock;

const char kLockName[] = "dovrelin.lock";

// The user's folder, locked while a copy claims its lock and sweeps, and
// while one takes its folders away: so that no copy sweeps a scope that
// another is claiming, or removes a folder that another is about to use.
// Only the user's copies can reach the folder, and each holds it for a
// moment; should one hold it longer, the others go on without it.
class UserFolderLock {
public:
    explicit UserFolderLock(const std::string& folder)
    {
        fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() > until)
                Close();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A copy that ended may have removed the folder meanwhile.
        removed_ = fd_ >= 0 && !StillNamed(folder, fd_);
        if (removed_)
            Close();
    }
    ~UserFolderLock() { Close(); }
    UserFolderLock(const UserFolderLock&) = delete;
    UserFolderLock& operator=(const UserFolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    // The folder went while this waited for it: it is to be made again.
    bool Removed() const { return removed_; }

private:
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    bool removed_ = false;
};

// Removes every file in `dir` but its lock, then the lock and the folder.
void RemoveScope(const std::string& dir)
{
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            struct stat st;
            if (name != kLockName && lstat((dir + "/" + name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
                unlink((dir + "/" + name).c_str());
        }
        closedir(d);
    }
    unlink((dir + "/" + kLockName).c_str());
    rmdir(dir.c_str());
}

// Removes the scopes in the user's folder whose copies ended without their
// clean-up (killed, or their display gone): each is a folder of the user's
// whose lock no copy holds, and every file in it was that copy's. A folder
// with no lock yet is a copy's that is just starting.
void SweepStaleScopes(const kernel::SystemFolders& folders)
{
    DIR* d = opendir(folders.user.c_str());
    if (!d)
        return;
    struct stat own;
    const bool known = stat(folders.own.c_str(), &own) == 0;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name, dir = folders.user + "/" + name;
        struct stat st;
        if (name == "." || name == ".." || lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != geteuid() || !known || (st.st_dev == own.st_dev && st.st_ino == own.st_ino))
            continue;
        const std::string lock = dir + "/" + kLockName;
        const int fd = open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(lock, fd))
            RemoveScope(dir);
        close(fd);
    }
    closedir(d);
}

// Claims the lock in this copy's folder: 1 when claimed, 0 when another
// copy holds it, -1 when there is no lock to be had.
int Claim(const std::string& folder)
{
    char real[PATH_MAX];
    if (!realpath(folder.c_str(), real))
        return -1;
    const std::string path = std::string(real) + "/" + kLockName;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == ELOOP && unlink(path.c_str()) == 0)
                continue; // a link in its place is taken away, never followed
            return -1;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            close(fd);
            return held ? 0 : -1;
        }
        // A copy that was ending may have removed the file after it was
        // opened here: the lock counts only on the file that has the name.
        if (StillNamed(path, fd)) {
            g_lock = Lock{fd, path};
            return 1;
        }
        close(fd);
    }
    return -1;
}

} // namespace

bool ClaimSingleInstance()
{
    if (g_lock.fd >= 0)
        return true;
    for (int attempt = 0; attempt < 10; ++attempt) {
        kernel::SystemFolders folders = kernel::MakeSystemFolders();
        if (folders.Empty())
            return true; // no folder to share: this copy runs and says why it cannot install
        const UserFolderLock locked(folders.user);
        if (locked.Removed())
            continue;
        // Made again under the lock: a copy sweeping or ending may have taken
        // this copy's scope away before.
        if (locked.Held() && (folders = kernel::MakeSystemFolders()).Empty())
            return true;
        const int claimed = Claim(folders.own);
        if (claimed == 1 && locked.Held())
            SweepStaleScopes(folders);
        return claimed != 0;
    }
    return true;
}

void ReleaseSingleInstance()
{
    const UserFolderLock locked(kernel::LastSystemFolders().user);
    if (g_lock.fd >= 0) {
        unlink(g_lock.path.c_str()); // while still held, so no copy locks a file without a name
        close(g_lock.fd);
        g_lock = Lock{};
    }
    kernel::ReleaseFolders();
}

void AbandonCopy()
{
    kernel::RemoveHeldTempFiles();
    const kernel::SystemFolders folders = kernel::LastSystemFolders();
    // The scoped folder is this copy's alone while it holds the lock in it.
    if (g_lock.fd >= 0 && !folders.own.empty()) {
        RemoveScope(folders.own);
        close(g_lock.fd);
        g_lock = Lock{};
    }
    ReleaseSingleInstance();
}

} // namespace platform
