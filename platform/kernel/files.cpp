// KERNEL's file calls, on the folders and files that files.h provides.
#include "platform/kernel/files.h"
#include "platform/instance.h"
#include "platform/win31.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

std::string& platform::kernel::Scope()
{
    static std::string scope;
    return scope;
}

std::vector<unsigned char> platform::kernel::ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void platform::ScopeSystemFolder(const std::string& scope) { kernel::Scope() = scope; }

void platform::ScopeSystemFolderToThisCopy() { kernel::Scope() = "copy-" + std::to_string(kernel::ProcessNumber()); }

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
// the file is made, empty, under a number not yet in use, in the next folder
// where every number is taken. The buffer holds 144 characters; a name that
// would not fit is not made and 0 is returned.
UINT GetTempFileName(BYTE, LPCSTR prefix, UINT unique, LPSTR tempFile)
{
    if (!tempFile)
        return 0;
    tempFile[0] = '\0';
    const std::vector<std::string> folders = TempFolders();
    if (folders.empty())
        return 0;
    const std::string stem = std::string(prefix ? prefix : "").substr(0, 3);
    auto nameFor = [&](const std::string& dir, UINT n) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04X", n & 0xFFFF);
        return dir + "/~" + stem + digits + ".TMP";
    };
    if (unique != 0) {
        const std::string name = nameFor(folders.front(), unique);
        if (name.size() > 143) {
            errno = ENAMETOOLONG;
            return 0;
        }
        std::memcpy(tempFile, name.c_str(), name.size() + 1);
        return unique & 0xFFFF;
    }
    for (const std::string& dir : folders) {
        if (nameFor(dir, 0).size() > 143) {
            errno = ENAMETOOLONG;
            return 0;
        }
        SweepTempFolder(dir, stem);
        const UINT start = (ProcessNumber() ^ (GetTickCount() << 4)) & 0xFFFF;
        for (UINT i = 0; i < 0x10000; ++i) {
            const UINT n = (start + i) & 0xFFFF;
            if (n == 0)
                continue;
            const std::string name = nameFor(dir, n);
            const Created created = CreateTempFile(name);
            if (created == Created::Made) {
                std::memcpy(tempFile, name.c_str(), name.size() + 1);
                return n;
            }
            if (created == Created::Failed)
                return 0;
        }
    }
    return 0;
}

HFILE _lcreat(LPCSTR path, int)
{
    if (!path)
        return HFILE_ERROR;
    const int file = CreateReplacing(path);
    return file < 0 ? HFILE_ERROR : file;
}

LONG _hwrite(HFILE file, const void* buffer, LONG count)
{
    if (file < 0 || count < 0 || (!buffer && count > 0))
        return HFILE_ERROR;
    return WriteAll(file, buffer, size_t(count)) ? count : HFILE_ERROR;
}

HFILE _lclose(HFILE file) { return file >= 0 && CloseFile(file) ? 0 : HFILE_ERROR; }
