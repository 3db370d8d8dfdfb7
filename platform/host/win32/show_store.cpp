// Where Windows keeps a show's place: one text value per quotation file under
// HKEY_CURRENT_USER\Software\Dovrelin, set in one step.
#include "platform/host/show_place.h"
#include "platform/host/win32/wide.h"

#include <cinttypes>
#include <cstdio>
#include <windows.h>

namespace platform::host {
namespace {

const wchar_t kKey[] = L"Software\\Dovrelin";
constexpr DWORD kLongest = 4096; // a kept place is a few dozen bytes

// The key is padded to sixteen hexadecimal digits, so each key has exactly one name: 0x2A gives
// "Show 000000000000002a", 21 characters, well within the 40.
std::wstring ValueName(uint64_t key)
{
    char name[40];
    std::snprintf(name, sizeof name, "Show %016" PRIx64, key);
    return win32::ToWide(name);
}

} // namespace

std::optional<std::string> LoadShowText(uint64_t key)
{
    const std::wstring name = ValueName(key);
    std::wstring text(kLongest, L'\0');
    // Counted in bytes, not characters: the buffer's capacity (8192) going in, the size of the
    // value read coming out.
    DWORD bytes = DWORD(text.size() * sizeof(wchar_t));
    // A missing value, one that is not text and one too long for the buffer all end the same way,
    // as no kept place.
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, name.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The returned size includes the terminating null: "ab" comes back as 6 bytes, so 3
    // characters, and the loop below drops the last.
    text.resize(bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return win32::FromWide(text);
}

bool SaveShowText(uint64_t key, const std::string& text, std::string& error)
{
    HKEY hkey;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hkey, nullptr) !=
        ERROR_SUCCESS) {
        error = "cannot keep where the show stopped: the registry refused HKEY_CURRENT_USER\\Software\\Dovrelin";
        return false;
    }
    const std::wstring name = ValueName(key), value = win32::ToWide(text);
    // The size is in bytes and must count the terminating null, hence the one added.
    const bool set = RegSetValueExW(hkey, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(hkey);
    if (!set)
        error = "cannot keep where the show stopped: the registry refused its value";
    return set;
}

} // namespace platform::host
