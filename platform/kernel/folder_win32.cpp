// The system folder on Windows: a folder of each copy's own inside the
// user's, with a lock file in it that the copy holds open, shared with no
// one, for as long as it runs. A copy that starts removes every folder whose
// lock no one holds: a killed copy's, even one named after the process
// number that the new copy now has.
#include "platform/kernel/files.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdlib>
#include <cstring>

namespace platform::kernel {
namespace {

constexpr char kLockName[] = "dovrelin.lock";

std::string LockOf(const std::string& folder) { return folder + "\\" + kLockName; }

struct CopyFolder {
    std::string path;
    HANDLE lock = INVALID_HANDLE_VALUE;
    bool madeUserFolder = false;
};

CopyFolder& TheCopyFolder()
{
    static CopyFolder folder;
    return folder;
}

std::string Given()
{
    const char* given = std::getenv("DOVRELIN_SYSTEM_DIR");
    return given ? given : "";
}

// DOVRELIN_SYSTEM_DIR, else the program's folder in the user's local
// application data; empty when neither can be had.
std::string UserFolder()
{
    std::string dir = Given();
    if (dir.empty()) {
        char local[MAX_PATH];
        if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local) != S_OK)
            return "";
        dir = std::string(local) + "\\Dovrelin";
    }
    while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    return dir;
}

// This copy's folder: its scope, where it has one, and its process number.
// Characters that a Windows file name cannot hold stand as '_'.
std::string CopyFolderName(const std::string& user)
{
    std::string name;
    for (const char c : Scope())
        name += (static_cast<unsigned char>(c) < 32 || std::strchr("<>:\"/\\|?*", c)) ? '_' : c;
    if (!name.empty())
        name += '.';
    return user + "\\" + name + std::to_string(GetCurrentProcessId());
}

// A folder itself, not a link to one.
bool RealFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The names in a folder, as FindFirstFile gives them; `each` is told the
// name and its attributes.
template <typename Each>
void Entries(const std::string& folder, Each each)
{
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..")
            each(name, entry.dwFileAttributes);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

// Lets go of a copy's lock. The lock file goes with the folder only when
// nothing else is in it; else it stays, no one's now, so that the next copy
// to start takes the folder for a killed copy's and removes what is left.
void LetGo(const std::string& folder, HANDLE lock)
{
    bool alone = true;
    Entries(folder, [&](const std::string& name, DWORD) { alone = alone && name == kLockName; });
    if (alone) {
        FILE_DISPOSITION_INFO dispose{TRUE};
        const bool disposed = SetFileInformationByHandle(lock, FileDispositionInfo, &dispose, sizeof dispose);
        CloseHandle(lock);
        if (!disposed)
            DeleteFileA(LockOf(folder).c_str());
        RemoveDirectoryA(folder.c_str());
    } else {
        CloseHandle(lock);
    }
}

// Removes what a copy that no copy holds any more left in its folder (links
// as links, never what they lead to), then the folder. A folder without a
// lock file is not a copy's, or is one that a copy is just making: it stays.
void RemoveIfStale(const std::string& folder)
{
    // Shared with no one: while it is open here, no copy can take this
    // folder, nor can another sweep it.
    const HANDLE lock =
        CreateFileA(LockOf(folder).c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (lock == INVALID_HANDLE_VALUE)
        return;
    Entries(folder, [&](const std::string& name, DWORD attributes) {
        const std::string path = folder + "\\" + name;
        if (name == kLockName)
            return;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileA(path.c_str());
        else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            RemoveDirectoryA(path.c_str());
    });
    LetGo(folder, lock);
}

void RemoveStaleCopies(const std::string& user)
{
    Entries(user, [&](const std::string& name, DWORD attributes) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            RemoveIfStale(user + "\\" + name);
    });
}

// Opens this copy's lock, shared with no one; a link in its place is opened
// as the link, and refused.
HANDLE HoldLock(const std::string& folder)
{
    const HANDLE lock = CreateFileA(LockOf(folder).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    if (lock != INVALID_HANDLE_VALUE &&
        (!GetFileInformationByHandle(lock, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(lock);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return lock;
}

} // namespace

std::string SystemDirectory()
{
    CopyFolder& copy = TheCopyFolder();
    if (copy.lock != INVALID_HANDLE_VALUE)
        return copy.path;
    const std::string user = UserFolder();
    if (user.empty())
        return "";
    // Another copy may remove the user's folder as it ends, or be sweeping
    // a folder under this copy's name: then again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (CreateDirectoryA(user.c_str(), nullptr))
            copy.madeUserFolder = true;
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            return "";
        if (!RealFolder(user))
            return "";
        RemoveStaleCopies(user);
        const std::string path = CopyFolderName(user);
        if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            continue;
        if (!RealFolder(path))
            return "";
        const HANDLE lock = HoldLock(path);
        if (lock != INVALID_HANDLE_VALUE) {
            copy.path = path;
            copy.lock = lock;
            return path;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_PATH_NOT_FOUND)
            return "";
        Sleep(5);
    }
    return "";
}

void ReleaseFolders()
{
    CopyFolder& copy = TheCopyFolder();
    if (copy.lock == INVALID_HANDLE_VALUE)
        return;
    LetGo(copy.path, copy.lock);
    // Only when empty: other copies' folders stay.
    if (copy.madeUserFolder || Given().empty())
        RemoveDirectoryA(UserFolder().c_str());
    copy = CopyFolder{};
}

} // namespace platform::kernel
