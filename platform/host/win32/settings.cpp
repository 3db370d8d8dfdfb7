#include "platform/host/win32/settings.h"

#include "platform/host/win32/wide.h"

#include <shlobj.h>
#include <windows.h>

namespace platform::host::win32 {
namespace {

const wchar_t kKey[] = L"Software\\Dovrelin";
const wchar_t kSpeed[] = L"Speed";
const wchar_t kQuotesFile[] = L"QuotesFile";
const wchar_t kQuotesSource[] = L"QuotesSource";
const wchar_t kFromStart[] = L"FromStart";

std::string ReadText(const wchar_t* name)
{
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return "";
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) != ERROR_SUCCESS)
        return "";
    text.resize(bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return FromWide(text);
}

// A text value, or none when the text is empty.
bool WriteText(HKEY key, const wchar_t* name, const std::string& value)
{
    if (value.empty()) {
        const LSTATUS status = RegDeleteValueW(key, name);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    const std::wstring text = ToWide(value);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace

SaverSettings LoadSettings()
{
    SaverSettings settings;
    if (const std::optional<double> speed = ParseSpeed(ReadText(kSpeed)))
        settings.speed = *speed;
    settings.quotesFile = ReadText(kQuotesFile);
    settings.quotesSource = settings.quotesFile.empty() ? "" : ReadText(kQuotesSource);
    DWORD fromStart = 0, bytes = sizeof fromStart;
    settings.fromStart = RegGetValueW(HKEY_CURRENT_USER, kKey, kFromStart, RRF_RT_REG_DWORD, nullptr, &fromStart,
                                      &bytes) == ERROR_SUCCESS &&
                         fromStart == 1;
    return settings;
}

bool SaveSettings(const SaverSettings& settings)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool saved = WriteText(key, kSpeed, SpeedText(settings.speed)) &&
                       WriteText(key, kQuotesFile, settings.quotesFile) &&
                       WriteText(key, kQuotesSource, settings.quotesFile.empty() ? "" : settings.quotesSource);
    const DWORD fromStart = settings.fromStart ? 1 : 0;
    const bool flagged = RegSetValueExW(key, kFromStart, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fromStart),
                                        sizeof fromStart) == ERROR_SUCCESS;
    RegCloseKey(key);
    return saved && flagged;
}

std::string ConvertedQuotationsPath()
{
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return "";
    return FromWide(folder) + "\\Dovrelin\\quotations.inp";
}

} // namespace platform::host::win32
