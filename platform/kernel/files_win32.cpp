// The program's files on Windows: made new, never through a link, and
// reached by small numbers as KERNEL's HFILEs are.
#include "platform/kernel/files.h"

#include <windows.h>

#include <map>

namespace platform::kernel {
namespace {

// The files this copy has open, by the number it handed out for each.
struct OpenFiles {
    std::map<int, HANDLE> handles;
    int next = 1;
};

OpenFiles& TheOpenFiles()
{
    static OpenFiles files;
    return files;
}

HANDLE HandleOf(int file)
{
    const auto& handles = TheOpenFiles().handles;
    const auto it = handles.find(file);
    return it == handles.end() ? INVALID_HANDLE_VALUE : it->second;
}

// A new file under a name that nothing has: CREATE_NEW fails on a link as on
// a file, so nothing is ever written through one. Others may read it and
// remove its name while it is open, as on Linux.
HANDLE CreateNew(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::vector<std::string> TempFolders()
{
    const std::string own = SystemDirectory();
    return own.empty() ? std::vector<std::string>{} : std::vector<std::string>{own};
}

// A copy's temporary files are in its own folder, which is removed whole.
void RemoveHeldTempFiles() {}

// The temporary files are in this copy's own folder, which goes with the
// copy however it ends: nothing of another copy's is ever here.
void SweepTempFolder(const std::string&, const std::string&) {}

unsigned ProcessNumber() { return unsigned(GetCurrentProcessId()); }

Created CreateTempFile(const std::string& path)
{
    const HANDLE h = CreateNew(path);
    if (h == INVALID_HANDLE_VALUE) {
        // A name in use, or one whose file is being deleted: the next number.
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED
                   ? Created::Taken
                   : Created::Failed;
    }
    CloseHandle(h);
    return Created::Made;
}

int CreateReplacing(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // The name goes, never what a link leads to: a link to a folder is
        // removed as a folder, a link to a file as a file.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                return -1;
            RemoveDirectoryA(path.c_str());
        } else {
            DeleteFileA(path.c_str());
        }
    }
    const HANDLE h = CreateNew(path);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    OpenFiles& files = TheOpenFiles();
    const int file = files.next++;
    files.handles[file] = h;
    return file;
}

bool WriteAll(int file, const void* data, size_t size)
{
    const HANDLE h = HandleOf(file);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(h, p, chunk, &written, nullptr) || written == 0)
            return false;
        p += written;
        size -= written;
    }
    return true;
}

bool CloseFile(int file)
{
    const HANDLE h = HandleOf(file);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    TheOpenFiles().handles.erase(file);
    return CloseHandle(h) != 0;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

int HoldFile(const std::string& path)
{
    // Shared for reading alone: no one may write it, rename it or remove it
    // until it is let go of.
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    OpenFiles& files = TheOpenFiles();
    const int held = files.next++;
    files.handles[held] = h;
    return held;
}

void LetGoOfFile(int held)
{
    OpenFiles& files = TheOpenFiles();
    if (const auto it = files.handles.find(held); it != files.handles.end()) {
        CloseHandle(it->second);
        files.handles.erase(it);
    }
}

bool IsAbsolutePath(const std::string& path)
{
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    return (!path.empty() && separator(path[0])) || (path.size() > 2 && path[1] == ':' && separator(path[2]));
}

} // namespace platform::kernel
