/*
 * Tests the user's quotation file by loading it, and words what the user is told when it is
 * refused. The registry, under the current user, holds the state of the broken file last
 * announced. NoticeOnce compares that with the file's present length and write time, so one
 * breakage is announced once, and a changed but still broken file again.
 */
#include "platform/host/win32/broken_quotes.h"

#include "platform/host/win32/wide.h"
#include "quotes/quotes.h"

#include <windows.h>

namespace platform::host::win32 {
namespace {

const wchar_t kKey[] = L"Software\\Dovrelin";
// The state of the broken file that was last said: its length and time.
const wchar_t kSaid[] = L"QuotesBrokenSaid";

// The file as it stands: its length and when it was written, or "missing".
std::wstring StateOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(ToWide(path).c_str(), GetFileExInfoStandard, &data))
        return L"missing";
    // Windows splits each 64-bit value into halves: high 1 and low 5 join to 4294967301.
    const auto join = [](DWORD high, DWORD low) { return (uint64_t(high) << 32) | low; };
    return std::to_wstring(join(data.nFileSizeHigh, data.nFileSizeLow)) + L" bytes, written " +
           std::to_wstring(join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime));
}

std::wstring SaidState()
{
    // Two numbers of at most 20 digits and the 16 characters between them fit easily. A failed
    // read gives an empty string, which equals no state StateOf returns.
    wchar_t said[128];
    DWORD bytes = sizeof said;
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kSaid, RRF_RT_REG_SZ, nullptr, said, &bytes) != ERROR_SUCCESS)
        return L"";
    return said;
}

} // namespace

bool QuotationsBroken(const std::string& quotesFile, std::span<const unsigned char> hebrewFont,
                      std::vector<std::string>& report)
{
    if (quotesFile.empty())
        return false;
    quotes::TakenQuotations file =
        quotes::TakeQuotationFile(quotesFile, quotesFile, quotes::QuotationFormat::Saver, hebrewFont);
    if (!file.unreadable.empty())
        report.push_back(file.unreadable);
    // Problems are passed on even when the file is taken; only `taken` decides the result.
    report.insert(report.end(), file.report.begin(), file.report.end());
    return !file.taken;
}

std::string BrokenSinceChosen()
{
    return "Your file has become unreadable or broken since you chose it: the saver shows the built-in quotations "
           "until you correct it and choose it again.";
}

std::string NoticeOnce(const std::string& quotesFile, const std::string& quotesSource, bool broken)
{
    if (!broken) {
        // Forgetting the state lets the same one be announced again if it comes back after a good
        // spell.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kSaid);
        return "";
    }
    const std::wstring state = StateOf(quotesFile);
    if (state == SaidState())
        return "";
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kSaid, REG_SZ, state.c_str(), DWORD((state.size() + 1) * sizeof(wchar_t)));
    // Without a separator, npos + 1 wraps to 0 and the whole name is kept.
    const std::string name = quotesSource.substr(quotesSource.find_last_of("\\/") + 1);
    return "Dovrelin: your quotation file " + (name.empty() ? std::string("quotations.inp") : name) +
           " has become unreadable or broken since you chose it, so the built-in quotations are shown. The "
           "saver's Settings say what is wrong.";
}

} // namespace platform::host::win32
