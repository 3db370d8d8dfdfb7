// Where the saver's files go on Windows: the system folder is not the
// user's to write, so the font files go to a folder of this process's own
// under %LOCALAPPDATA%\Dovrelin; the quotation file goes to %TEMP%.
#include "platform/win32/adapter.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace win32 {

namespace {

// What a Windows 3.1 path buffer holds, terminating zero included.
constexpr size_t cchPath16 = 144;

struct PrivateFolder {
    char szParent[MAX_PATH] = "";
    char szFolder[MAX_PATH] = "";
    bool bMade = false;
};

PrivateFolder& Folder()
{
    static PrivateFolder folder;
    return folder;
}

// The saver's folders that copies ended from outside (by the system, say)
// left behind: a folder named after a process that no longer runs loses
// the saver's two font files and goes. Nothing else is deleted.
void RemoveStaleFolders(const char* szParent)
{
    char szPattern[MAX_PATH];
    if (std::snprintf(szPattern, sizeof szPattern, "%s\\*", szParent) >= int(sizeof szPattern))
        return;
    WIN32_FIND_DATAA fd;
    const HANDLE hFind = FindFirstFileA(szPattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        char* pEnd = nullptr;
        const unsigned long ulProcess = std::strtoul(fd.cFileName, &pEnd, 10);
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || pEnd == fd.cFileName || *pEnd != '\0' ||
            ulProcess == GetCurrentProcessId())
            continue;
        if (const HANDLE hProcess = OpenProcess(SYNCHRONIZE, FALSE, DWORD(ulProcess))) {
            CloseHandle(hProcess);
            continue;
        }
        if (GetLastError() != ERROR_INVALID_PARAMETER) // one runs, another user's perhaps
            continue;
        char szPath[MAX_PATH];
        for (const char* szName : {"dvhebrew.ttf", "dvhebtmp.fot"})
            if (std::snprintf(szPath, sizeof szPath, "%s\\%s\\%s", szParent, fd.cFileName, szName) < int(sizeof szPath))
                DeleteFileA(szPath);
        if (std::snprintf(szPath, sizeof szPath, "%s\\%s", szParent, fd.cFileName) < int(sizeof szPath))
            RemoveDirectoryA(szPath);
    } while (FindNextFileA(hFind, &fd));
    FindClose(hFind);
}

// A folder per process, so that a preview and a running saver never share
// their font files.
bool MakeFolder(PrivateFolder& folder)
{
    char szLocal[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, szLocal) !=
        S_OK)
        return false;
    const int nParent = std::snprintf(folder.szParent, sizeof folder.szParent, "%s\\Dovrelin", szLocal);
    const int nFolder = std::snprintf(folder.szFolder, sizeof folder.szFolder, "%s\\%lu", folder.szParent,
                                      static_cast<unsigned long>(GetCurrentProcessId()));
    if (nParent <= 0 || nFolder <= 0 || size_t(nFolder) >= sizeof folder.szFolder)
        return false;
    if (!CreateDirectoryA(folder.szParent, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    RemoveStaleFolders(folder.szParent);
    if (!CreateDirectoryA(folder.szFolder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    folder.bMade = true;
    return true;
}

} // namespace

UINT GetPrivateDirectory(LPSTR lpBuffer, UINT uSize)
{
    PrivateFolder& folder = Folder();
    if (!folder.bMade && !MakeFolder(folder))
        return 0;
    const size_t n = std::strlen(folder.szFolder);
    if (n + 1 > uSize)
        return UINT(n + 1);
    std::memcpy(lpBuffer, folder.szFolder, n + 1);
    return UINT(n);
}

void RemovePrivateDirectory()
{
    PrivateFolder& folder = Folder();
    if (!folder.bMade)
        return;
    // Neither goes while it holds a file: the saver's own that a failure
    // left, or another copy's folder.
    RemoveDirectoryA(folder.szFolder);
    RemoveDirectoryA(folder.szParent);
    folder.bMade = false;
}

UINT GetTempFileName16(BYTE, LPCSTR lpPrefix, UINT uUnique, LPSTR lpTempFile)
{
    char szFolder[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof szFolder, szFolder);
    if (n == 0 || n >= sizeof szFolder)
        return 0;
    char szName[MAX_PATH];
    const UINT uResult = GetTempFileNameA(szFolder, lpPrefix, uUnique, szName);
    if (uResult == 0)
        return 0;
    if (std::strlen(szName) >= cchPath16) {
        if (uUnique == 0)
            DeleteFileA(szName);
        return 0;
    }
    std::strcpy(lpTempFile, szName);
    return uResult;
}

} // namespace win32
