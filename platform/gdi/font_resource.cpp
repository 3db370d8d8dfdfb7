// The font resource calls: making a scalable font resource file, adding and
// removing the fonts it stands for.
#include "platform/gdi/font_resource_file.h"
#include "platform/gdi/font_table.h"
#include "platform/kernel/files.h"

#include <map>
#include <string>
#include <vector>

using namespace platform::gdi;
using namespace platform::kernel;

BOOL CreateScalableFontResource(UINT hidden, LPCSTR fontResourceFile, LPCSTR trueTypeFile, LPCSTR currentPath)
{
    if (!fontResourceFile || !trueTypeFile)
        return FALSE;
    std::string ttf = trueTypeFile;
    if (currentPath && *currentPath && !IsAbsolutePath(ttf))
        ttf = std::string(currentPath) + "/" + ttf;
    std::shared_ptr<const FaceInfo> info = FaceInfo::Read(FontSource{ttf, {}, nullptr}, 0);
    if (!info)
        return FALSE;
    const std::vector<uint8_t> bytes = FontResourceFile(*info, ttf, hidden != 0);
    const int file = CreateReplacing(fontResourceFile);
    if (file < 0)
        return FALSE;
    const bool written = WriteAll(file, bytes.data(), bytes.size());
    if (!CloseFile(file) || !written) {
        RemoveFile(fontResourceFile);
        return FALSE;
    }
    return TRUE;
}

namespace {

// The files each added font resource stands for, held from other programs
// until it is removed, as Windows holds them.
std::map<std::string, std::vector<int>>& HeldFonts()
{
    static std::map<std::string, std::vector<int>> held;
    return held;
}

void LetGoOfFonts(const std::string& file)
{
    const auto it = HeldFonts().find(file);
    if (it == HeldFonts().end())
        return;
    for (const int held : it->second)
        LetGoOfFile(held);
    HeldFonts().erase(it);
}

} // namespace

// A font resource file adds the TrueType file it names; a TrueType file
// given directly is added as it is.
int AddFontResource(LPCSTR file)
{
    if (!file)
        return 0;
    const int heldFile = HoldFile(file);
    const std::string ttf = TrueTypeFileOf(ReadWholeFile(file));
    const int heldTtf = ttf.empty() ? -1 : HoldFile(ttf);
    const int added = AddFontFile(ttf.empty() ? file : ttf, file);
    for (const int held : {heldFile, heldTtf}) {
        if (held >= 0 && added)
            HeldFonts()[file].push_back(held);
        else if (held >= 0)
            LetGoOfFile(held);
    }
    return added;
}

BOOL RemoveFontResource(LPCSTR file)
{
    if (!file)
        return FALSE;
    LetGoOfFonts(file);
    return RemoveFontsAddedBy(file) ? TRUE : FALSE;
}
