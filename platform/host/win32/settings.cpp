/*
 * Keeps the saver's options as values of one registry key of the current user and carries them
 * into an Options. SettingRows() fixes the order by which the values are indexed: LoadSettings()
 * pushes one value for each row, and SaveSettings() and ApplySettings() walk the same rows, so
 * with fewer values their at() throws. A row with a `value` is stored as text, one without as a
 * DWORD switch.
 */
#include "platform/host/win32/settings.h"

#include "platform/host/win32/wide.h"

#include <shlobj.h>
#include <windows.h>

#include <algorithm>

namespace platform::host::win32 {
namespace {

const wchar_t kKey[] = L"Software\\Dovrelin";
// Beside the quotation file's own value: the file the user chose.
const wchar_t kQuotesSource[] = L"QuotesSource";

std::string ReadText(const std::wstring& name)
{
    DWORD bytes = 0;
    // Asked without a buffer first, the registry tells the size in bytes, and the second call
    // fills a string of that size. A value that is missing or is not text reads as empty.
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return "";
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, name.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
        ERROR_SUCCESS)
        return "";
    text.resize(bytes / sizeof(wchar_t));
    // The size counts the terminating null, which would otherwise stay in the text as a character.
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return FromWide(text);
}

bool ReadSwitch(const std::wstring& name)
{
    DWORD on = 0, bytes = sizeof on;
    // A missing value, one of another type and numbers such as 0 or 2 all read as off.
    return RegGetValueW(HKEY_CURRENT_USER, kKey, name.c_str(), RRF_RT_REG_DWORD, nullptr, &on, &bytes) ==
               ERROR_SUCCESS &&
           on == 1;
}

// A text value, or none when the text is empty.
bool WriteText(HKEY key, const std::wstring& name, const std::string& value)
{
    if (value.empty()) {
        // An empty setting is kept as no value at all, and one that was not there to delete counts
        // as success.
        const LSTATUS status = RegDeleteValueW(key, name.c_str());
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    const std::wstring text = ToWide(value);
    return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool WriteSwitch(HKEY key, const std::wstring& name, bool on)
{
    const DWORD value = on ? 1 : 0;
    return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

} // namespace

const std::vector<const OptionRowOf*>& SettingRows()
{
    static const std::vector<const OptionRowOf*> rows = [] {
        std::vector<const OptionRowOf*> offered;
        for (const OptionRowOf& row : HostOptionRows())
            if (row.offer.key)
                offered.push_back(&row);
        return offered;
    }();
    return rows;
}

size_t SettingIndex(const char* option)
{
    const std::vector<const OptionRowOf*>& rows = SettingRows();
    return size_t(std::find_if(rows.begin(), rows.end(),
                               [option](const OptionRowOf* row) { return std::string(row->name) == option; }) -
                  rows.begin());
}

// Throws std::out_of_range for an option the settings do not offer, since its index is then the
// number of rows.
Setting& SaverSettings::Of(const char* option) { return values.at(SettingIndex(option)); }
const Setting& SaverSettings::Of(const char* option) const { return values.at(SettingIndex(option)); }

bool Takes(const OptionRowOf& row, const Setting& value)
{
    // The row's own setter is tried on options that are thrown away. An absent setting passes for
    // any row, and a switch takes nothing but the empty text.
    Options scratch;
    return !value || (row.value ? row.set(scratch, *value) : value->empty());
}

SaverSettings LoadSettings()
{
    SaverSettings settings;
    for (const OptionRowOf* row : SettingRows()) {
        const std::wstring name = ToWide(row->offer.key);
        Setting value;
        if (!row->value) {
            if (ReadSwitch(name))
                value = "";
        } else if (std::string text = ReadText(name); !text.empty()) {
            value = std::move(text);
        }
        // Pushed even when there is nothing, so that the values stay in step with the rows.
        settings.values.push_back(Takes(*row, value) ? value : std::nullopt);
    }
    if (settings.Of("--quotes"))
        settings.quotesSource = ReadText(kQuotesSource);
    return settings;
}

bool SaveSettings(const SaverSettings& settings)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool saved = true;
    for (size_t i = 0; i < SettingRows().size(); ++i) {
        const OptionRowOf& row = *SettingRows()[i];
        const Setting& value = settings.values.at(i);
        const std::wstring name = ToWide(row.offer.key);
        // The write stands left of `&& saved`, so the remaining values are still written after one
        // has failed.
        saved =
            (row.value ? WriteText(key, name, value.value_or("")) : WriteSwitch(key, name, value.has_value())) && saved;
    }
    saved = WriteText(key, kQuotesSource, settings.Of("--quotes") ? settings.quotesSource : "") && saved;
    RegCloseKey(key);
    return saved;
}

void ApplySettings(const SaverSettings& settings, Options& options)
{
    for (size_t i = 0; i < SettingRows().size(); ++i)
        if (const Setting& value = settings.values.at(i))
            SettingRows()[i]->set(options, *value);
}

std::string ConvertedQuotationsPath()
{
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return "";
    return FromWide(folder) + "\\Dovrelin\\quotations.inp";
}

} // namespace platform::host::win32
