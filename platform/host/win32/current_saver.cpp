/*
 * Registers the running executable as the current user's screen saver: its full path goes into the
 * registry, the saver is switched on, the change is announced and the settings page opened. The
 * path lookup and the registry write decide the result and end the call when they fail; the steps
 * after them do not change it.
 */
#include "platform/host/win32/current_saver.h"

#include "platform/host/win32/wide.h"

#include <windows.h>

#include <vector>

namespace platform::host::win32 {
namespace {

const wchar_t kDesktop[] = L"Control Panel\\Desktop";

// This program's own file, in full.
std::wstring OwnPath()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return L"";
        // A path that does not fit is cut and n equals the buffer's size, so only a smaller n
        // proves it whole. The buffer goes from 260 characters to 520, then 1040.
        if (n < path.size())
            return std::wstring(path.data(), n);
        path.resize(path.size() * 2);
    }
}

// Windows' Screen Saver Settings, from the system folder by its full name.
void OpenScreenSaverSettings()
{
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    // When the buffer is too small, n is the size needed and the buffer holds no usable path.
    if (n == 0 || n >= MAX_PATH)
        return;
    const std::wstring control = std::wstring(system) + L"\\control.exe";
    // Not const: CreateProcessW may write into its command line.
    std::wstring line = L"\"" + control + L"\" desk.cpl,,@screensaver";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (CreateProcessW(control.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        // Closing the handles only gives up this program's hold; the settings go on running.
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

} // namespace

bool MakeCurrentSaver(std::string& error)
{
    const std::wstring path = OwnPath();
    if (path.empty()) {
        error = "Windows does not say where this program's file is (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // The size is in bytes and counts the ending null: a path of 20 characters gives 42.
    const LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, kDesktop, L"SCRNSAVE.EXE", REG_SZ, path.c_str(),
                                           DWORD((path.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) {
        error = "cannot make " + FromWide(path) + " the screen saver: the registry refused it (error " +
                std::to_string(status) + ")";
        return false;
    }
    // The saver comes on again if it was turned off, and Windows reads the
    // setting anew.
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kDesktop), SMTO_ABORTIFHUNG, 1000,
                        nullptr);
    // Comes last, so that the page finds the new value already written.
    OpenScreenSaverSettings();
    return true;
}

} // namespace platform::host::win32
