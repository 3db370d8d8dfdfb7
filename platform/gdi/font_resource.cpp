// The font resource calls: making a scalable font resource file, adding and
// removing the fonts it stands for.
#include "platform/gdi/font_resource_file.h"
#include "platform/gdi/font_table.h"
#include "platform/kernel/files.h"

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform::gdi {
namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

BOOL CreateScalableFontResource(UINT hidden, LPCSTR fontResourceFile, LPCSTR trueTypeFile, LPCSTR currentPath)
{
    if (!fontResourceFile || !trueTypeFile)
        return FALSE;
    std::string ttf = trueTypeFile;
    if (currentPath && *currentPath && ttf[0] != '/') // [0] of an empty string is its terminator
        ttf = std::string(currentPath) + "/" + ttf;
    std::shared_ptr<const FaceInfo> info = FaceInfo::Read(ttf, 0);
    if (!info)
        return FALSE;
    const std::vector<uint8_t> bytes = FontResourceFile(*info, ttf, hidden != 0);
    const int fd = platform::kernel::CreateReplacing(fontResourceFile);
    if (fd < 0)
        return FALSE;
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    if (close(fd) != 0 || !written) {
        unlink(fontResourceFile);
        return FALSE;
    }
    return TRUE;
}

// A font resource file adds the TrueType file it names; a TrueType file
// given directly is added as it is.
int AddFontResource(LPCSTR file)
{
    if (!file)
        return 0;
    const std::string ttf = TrueTypeFileOf(ReadFile(file));
    return AddFontFile(ttf.empty() ? file : ttf, file);
}

BOOL RemoveFontResource(LPCSTR file)
{
    if (!file)
        return FALSE;
    return RemoveFontsAddedBy(file) ? TRUE : FALSE;
}
