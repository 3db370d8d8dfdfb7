// The program's folders and files on Linux: the private folder with its
// fallbacks, temporary files held while their names stand, files made
// safely.
#include "platform/files.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders_posix.h"
#include "platform/win31.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::kernel {
namespace {

// A folder the program may write into: a real folder of the user's that no
// one else can write to (with `followLink`, the one a link leads to). False,
// with errno set, when it is not.
bool Private(const std::string& path, bool followLink = false)
{
    struct stat st;
    if ((followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0)
        return false;
    errno = !S_ISDIR(st.st_mode) ? ENOTDIR : st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) ? EACCES : 0;
    return errno == 0;
}

// The folders this copy last had, and the user's folder if this copy made
// it (and so may take it away).
SystemFolders& Chosen()
{
    static SystemFolders chosen;
    return chosen;
}
std::string& MadeUserFolder()
{
    static std::string made;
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
// that was killed left them. A copy holds its file from the moment it has
// its name, so however young a file is, its lock decides.
void RemoveStaleTempFiles(const std::string& dir, const std::string& stem)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent* e = readdir(d)) {
        const std::string path = dir + "/" + e->d_name;
        if (TempName(e->d_name, stem) && !HeldTempFiles().count(path))
            RemoveIfUnheld(path);
    }
    closedir(d);
}

std::string Trimmed(std::string dir)
{
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string TempDirectory()
{
    const char* tmp = std::getenv("TMPDIR");
    return Trimmed(tmp && *tmp ? tmp : "/tmp");
}

// This machine's name, in letters safe for a file name.
std::string HostName()
{
    char name[256] = "";
    gethostname(name, sizeof name - 1);
    std::string out;
    for (const char* c = name; *c; ++c)
        out += std::isalnum(static_cast<unsigned char>(*c)) || *c == '.' || *c == '-' ? *c : '_';
    return out.empty() ? "localhost" : out;
}

// The user's home folder: HOME, else the account's (sudo may leave another
// user's HOME); empty when neither is the user's.
std::string HomeFolder()
{
    const passwd* account = getpwuid(geteuid());
    for (const char* home : {std::getenv("HOME"), account ? account->pw_dir : nullptr}) {
        struct stat st;
        if (home && home[0] == '/' && stat(home, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
            return Trimmed(home);
    }
    return "";
}

// A place the user's folder may be, and the folder it goes in, which must be
// the user's alone (made first, if `makeParent`).
struct Place {
    std::string folder, parent;
    bool makeParent;
};

std::vector<Place> Places()
{
    if (const char* set = std::getenv("DOVRELIN_SYSTEM_DIR"); set && *set)
        return {{Trimmed(set), "", false}};
    std::vector<Place> places;
    // After su or sudo XDG_RUNTIME_DIR may still name another user's folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        places.push_back({Trimmed(runtime) + "/dovrelin", Trimmed(runtime), false});
    places.push_back({"/tmp/dovrelin-" + std::to_string(geteuid()), "", false});
    // For when another user took that name first. A home folder may be
    // shared between machines, and the lock is per machine.
    if (const std::string home = HomeFolder(); !home.empty())
        places.push_back({home + "/.cache/dovrelin-" + HostName(), home + "/.cache", true});
    return places;
}

// Makes `dir` for the user alone, or finds it so; false, with errno set,
// when it is not.
bool MakePrivate(const std::string& dir, bool& made, bool followLink = false)
{
    made = mkdir(dir.c_str(), 0700) == 0;
    return (made || errno == EEXIST) && Private(dir, followLink);
}

// This copy's scope in the user's folder at `place`, both made if need be.
bool MakeAt(const Place& place, SystemFolders& folders)
{
    // A link the user made there (a .cache kept on another disk, say) is
    // followed: only the user can make one in a folder of the user's.
    bool made = false;
    if (!place.parent.empty() &&
        (place.makeParent ? !MakePrivate(place.parent, made, true) : !Private(place.parent, true)))
        return false;
    // A copy that ends removes the user's folder when it is empty, so it may
    // go between the two: then again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!MakePrivate(place.folder, made))
            return false;
        if (made)
            MadeUserFolder() = place.folder;
        folders = {place.folder, Scope().empty() ? place.folder : place.folder + "/" + Scope()};
        if (folders.own == folders.user || MakePrivate(folders.own, made))
            return true;
        if (errno != ENOENT)
            return false;
    }
    return false;
}

} // namespace

SystemFolders MakeSystemFolders()
{
    int passedOver = 0;
    for (const Place& place : Places()) {
        SystemFolders folders;
        if (MakeAt(place, folders))
            return Chosen() = folders;
        if (!passedOver)
            passedOver = errno;
    }
    errno = passedOver;
    return {};
}

SystemFolders LastSystemFolders() { return Chosen(); }

std::string SystemDirectory() { return MakeSystemFolders().own; }

int CreateReplacing(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && Held(path, st)) {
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
    return CreateHeldFile(path, 0600, IfTaken::Replace);
}

void RemoveHeldTempFiles()
{
    for (const auto& [path, fd] : HeldTempFiles()) {
        struct stat named;
        if (lstat(path.c_str(), &named) == 0 && Held(path, named))
            unlink(path.c_str());
        close(fd);
    }
    HeldTempFiles().clear();
}

namespace {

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

// Removes this copy's scope once it is empty, and the user's folder when
// this copy made it and nothing else is in it.
void RemoveScopedFolders()
{
    // Each only when empty: another copy's folder and files stay.
    if (Chosen().own != Chosen().user)
        rmdir(Chosen().own.c_str());
    if (!MadeUserFolder().empty())
        rmdir(MadeUserFolder().c_str());
    MadeUserFolder().clear();
    Chosen() = {};
    Scope().clear();
}

} // namespace

std::vector<std::string> TempFolders()
{
    std::vector<std::string> folders{TempDirectory()};
    if (const std::string own = SystemDirectory(); !own.empty())
        folders.push_back(own);
    return folders;
}

void SweepTempFolder(const std::string& folder, const std::string& stem)
{
    ForgetRemovedTempFiles();
    RemoveStaleTempFiles(folder, stem);
}

unsigned ProcessNumber() { return unsigned(getpid()); }

Created CreateTempFile(const std::string& path)
{
    const int fd = platform::CreateHeldFile(path, 0600, platform::IfTaken::Fail);
    if (fd < 0)
        return errno == EEXIST ? Created::Taken : Created::Failed;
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
        if (n <= 0) {
            errno = n == 0 ? ENOSPC : errno; // a write that takes nothing has no room
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool CloseFile(int file) { return close(file) == 0; }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

int HoldFile(const std::string&) { return 0; }

void LetGoOfFile(int) {}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

void ReleaseFolders()
{
    ForgetRemovedTempFiles();
    RemoveScopedFolders();
}

} // namespace platform::kernel
