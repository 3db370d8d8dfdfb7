/*
 * Reads and writes whole files through Win32 handles that close themselves at the end of their
 * scope. A read checks the size before it allocates anything; a write fills a ".part" file and
 * then renames it over the target. Failures in either return false with a line built from the last
 * Windows error.
 */
#include "platform/host/win32/files.h"

#include "platform/host/win32/wide.h"

#include <windows.h>

namespace platform::host::win32 {
namespace {

// What Windows says of its last error, in one line.
std::string LastError()
{
    // Taken first, because later calls may overwrite the thread's last error.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER Windows allocates the text and stores its address through the cast
    // pointer, hence LocalFree below.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring said = text ? text : L"";
    LocalFree(text);
    while (!said.empty() && (said.back() == L'\n' || said.back() == L'\r' || said.back() == L'.'))
        said.pop_back();
    return said.empty() ? "error " + std::to_string(code) : FromWide(said);
}

struct Handle {
    HANDLE h;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

} // namespace

bool ReadWholeFile(const std::string& path, size_t most, std::string& bytes, std::string& error)
{
    const Handle file{CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    LARGE_INTEGER size;
    if (file.h == INVALID_HANDLE_VALUE || !GetFileSizeEx(file.h, &size)) {
        error = "cannot read " + path + ": " + LastError();
        return false;
    }
    // Refused before the buffer is sized, so a huge file costs no memory.
    if (uint64_t(size.QuadPart) > most) {
        error = path + " is " + std::to_string(size.QuadPart) + " bytes long; at most " + std::to_string(most) +
                " are read";
        return false;
    }
    bytes.assign(size_t(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips ReadFile and succeeds with empty bytes.
    if (!bytes.empty() &&
        (!ReadFile(file.h, bytes.data(), DWORD(bytes.size()), &read, nullptr) || read != bytes.size())) {
        error = "cannot read " + path + ": " + LastError();
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error)
{
    const std::wstring target = ToWide(path), part = target + L".part";
    // Makes only the last folder of the path, not its parents. The result is ignored, since the
    // folder usually exists; if it is still absent, CreateFileW fails below.
    if (const size_t slash = target.find_last_of(L"\\/"); slash != std::wstring::npos)
        CreateDirectoryW(target.substr(0, slash).c_str(), nullptr);
    bool written;
    {
        // Opened without sharing, so this scope must close the handle before MoveFileExW can
        // rename the file.
        const Handle file{
            CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
        DWORD done = 0;
        // The flush comes before the rename, so that the target's name isn't given to data still
        // waiting in the cache.
        written = file.h != INVALID_HANDLE_VALUE &&
                  WriteFile(file.h, bytes.data(), DWORD(bytes.size()), &done, nullptr) && done == bytes.size() &&
                  FlushFileBuffers(file.h);
        if (!written)
            error = "cannot write " + path + ": " + LastError();
    }
    if (written && !MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = "cannot write " + path + ": " + LastError();
        written = false;
    }
    if (!written)
        DeleteFileW(part.c_str());
    return written;
}

} // namespace platform::host::win32
