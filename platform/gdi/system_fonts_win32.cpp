// The system's fonts on Windows: the files its font registry lists (the
// machine's and the user's own), and the fonts built into the program for
// the faces Windows may lack, which are the ones the Linux build draws with
// in their place (Liberation Sans for Arial, Liberation Sans Narrow for
// Arial Narrow). A name Windows lacks maps as fontconfig maps it, then as
// Windows' own substitutes say, then to Arial.
#include "platform/gdi/system_fonts.h"

#include <windows.h>

#include <cctype>
#include <cstring>

namespace platform::gdi {
namespace {

constexpr char kFontsKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr char kSubstitutesKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";
// The resource type of the fonts built into the program (its resource script).
constexpr char kBuiltInFont[] = "FONTFILE";

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The string values of a registry key, as (name, data) pairs.
template <typename Each>
void StringValues(HKEY root, const char* path, Each each)
{
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char name[512];
        BYTE data[1024];
        DWORD nameSize = sizeof name, dataSize = sizeof data - 1, type = 0;
        const LSTATUS status = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            continue;
        data[dataSize] = 0;
        each(std::string(name, nameSize), std::string(reinterpret_cast<const char*>(data)));
    }
    RegCloseKey(key);
}

std::string FontsFolder()
{
    char windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    return n > 0 && n < sizeof windows ? std::string(windows, n) + "\\Fonts" : std::string();
}

bool IsFullPath(const std::string& path) { return path.size() > 2 && (path[1] == ':' || path.rfind("\\\\", 0) == 0); }

// The files the registry lists; a bare name is a file of the fonts folder.
void RegisteredFiles(std::vector<FontSource>& files)
{
    const std::string folder = FontsFolder();
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        StringValues(root, kFontsKey, [&](const std::string&, const std::string& file) {
            if (!file.empty())
                files.push_back(FontSource{IsFullPath(file) ? file : folder + "\\" + file, {}, nullptr});
        });
}

BOOL CALLBACK AddBuiltIn(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR list)
{
    const HRSRC found = FindResourceA(module, name, type);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes)
        reinterpret_cast<std::vector<FontSource>*>(list)->push_back(
            FontSource{"", {static_cast<const unsigned char*>(bytes), SizeofResource(module, found)}, nullptr});
    return TRUE;
}

// What stands in a "name,charset" entry of the substitutes: the name.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find(',')); }

} // namespace

InstalledFonts SystemFonts()
{
    InstalledFonts fonts;
    RegisteredFiles(fonts.files);
    EnumResourceNamesA(GetModuleHandleA(nullptr), kBuiltInFont, AddBuiltIn, reinterpret_cast<LONG_PTR>(&fonts.files));
    return fonts;
}

std::vector<std::string> SubstitutesFor(const std::string& family)
{
    // fontconfig's metric-compatible aliases, for the faces built in.
    static const struct {
        const char* name;
        const char* substitute;
    } kMetricAliases[] = {
        {"arial", "Liberation Sans"},
        {"arial narrow", "Liberation Sans Narrow"},
        {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
    };
    const std::string key = Lower(family);
    if (key == "sans-serif")
        return {"Arial", "Liberation Sans"};
    std::vector<std::string> substitutes;
    for (const auto& alias : kMetricAliases)
        if (key == alias.name)
            substitutes.push_back(alias.substitute);
    StringValues(HKEY_LOCAL_MACHINE, kSubstitutesKey, [&](const std::string& name, const std::string& substitute) {
        if (Lower(NameOf(name)) == key)
            substitutes.push_back(NameOf(substitute));
    });
    return substitutes;
}

} // namespace platform::gdi
