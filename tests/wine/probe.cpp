// The Windows side of the Wine tests: plays the Screen Saver Settings
// dialog. It makes the window that the saver is asked to preview in (/p) or
// to own its About box (/c:), starts the saver, and reports what it finds.
//   probe preview SAVER   the preview draws into our window and ends with it
//   probe preview-exit SAVER  the same, then this program ends, leaving its
//                         window to the system
//   probe preview-ended SAVER  a preview in our window, which must end by
//                         itself within a minute, exit code 0 (the
//                         uninstaller ends it)
//   probe about SAVER     the About box is ours, with the program's two lines
//   probe names SAVER QUOTATION_BYTES FONT_BYTES
//                         the name Screen Saver Settings shows, the version's
//                         description, and the stored lengths of the resources
//   probe settings HOST FONT SPEED FILE...
//                         the settings dialog (/c:HWND) is ours, shows the
//                         program's About text, takes the speed, and is given
//                         each file in turn through its file picker; then OK
//   probe settings-restore HOST FONT ok|cancel
//                         the dialog's report as it opens, the built-in
//                         quotations back, then OK or Cancel
//   probe settings-from-start HOST FONT on|off
//                         whether "Start every show with the first
//                         quotation" is ticked as the dialog opens; it is
//                         clicked when it is not as asked, then OK
//   probe reuse SAVER FOLDER  starts SAVER /s with the process number of the
//                         killed copy whose folder FOLDER is: the folder is
//                         renamed after the new copy's number before it runs
//                         (the system may give a number again at any time);
//                         the copy must run and end, by a key, with exit code 0
// Each finding is one line on stdout; the exit code is 0 when all held.
#include "platform/host/win32/settings_dialog.h"
#include "tests/wine/test_window.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A window of ours with a client area of the given size, shown.
HWND MakeWindow(const char* szTitle, int cx, int cy)
{
    return reinterpret_cast<HWND>(test_window::Make(szTitle, cx, cy));
}

// Handles our window's messages for a while.
void Pump(DWORD dwMilliseconds)
{
    const DWORD dwEnd = GetTickCount() + dwMilliseconds;
    MSG msg;
    while (int(dwEnd - GetTickCount()) > 0) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

// Starts the saver with a switch that names our window, after a first
// argument when one is given.
bool Start(const char* szSaver, const char* szSwitch, HWND hwnd, PROCESS_INFORMATION& pi, const char* szFirst = nullptr)
{
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::string strLine = std::string("\"") + szSaver + "\" ";
    if (szFirst)
        strLine.append("\"").append(szFirst).append("\" ");
    strLine.append(szSwitch).append(std::to_string(reinterpret_cast<uintptr_t>(hwnd)));
    if (!CreateProcessA(nullptr, strLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("cannot start %s (error %lu)\n", strLine.c_str(), GetLastError());
        return false;
    }
    return true;
}

// Waits for the program to end, still handling our messages: whether it
// ended in time with the exit code expected. Its handles are closed.
bool EndsWith(PROCESS_INFORMATION& pi, DWORD dwMilliseconds, const char* szWhenNot, DWORD dwExpected)
{
    const DWORD dwEnd = GetTickCount() + dwMilliseconds;
    bool bEnded = true;
    while (bEnded && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
        bEnded = int(dwEnd - GetTickCount()) > 0;
        Pump(100);
    }
    DWORD dwCode = 0;
    if (bEnded) {
        GetExitCodeProcess(pi.hProcess, &dwCode);
        std::printf("the program ended, exit code %lu\n", dwCode);
    } else {
        std::printf("%s\n", szWhenNot);
        TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return bEnded && dwCode == dwExpected;
}

bool EndsWithZero(PROCESS_INFORMATION& pi, DWORD dwMilliseconds, const char* szWhenNot)
{
    return EndsWith(pi, dwMilliseconds, szWhenNot, 0);
}

namespace settings = platform::host::win32;

// Pixels of the window on the screen that are neither black nor grey: the
// saver's drawing.
int DrawnPixels(HWND hwnd)
{
    int cx = 0, cy = 0;
    int n = 0;
    for (const uint32_t rgb : test_window::Pixels(reinterpret_cast<uintptr_t>(hwnd), cx, cy))
        if (!(rgb >> 16 == (rgb >> 8 & 255) && (rgb >> 8 & 255) == (rgb & 255)))
            n++;
    return n;
}

int Preview(const char* szSaver, bool bAbrupt)
{
    // The settings dialog's little monitor.
    HWND hwnd = MakeWindow("Dovrelin preview probe", 152, 112);
    Pump(300);
    PROCESS_INFORMATION pi;
    if (!Start(szSaver, "/p ", hwnd, pi))
        return 1;

    bool bOk = true;
    HWND hwndChild = nullptr;
    for (int i = 0; i < 100 && !hwndChild; i++) {
        Pump(100);
        hwndChild = FindWindowExA(hwnd, nullptr, "TamrelScreenSaver", nullptr);
    }
    if (!hwndChild) {
        std::printf("no saver window in ours\n");
        bOk = false;
    } else {
        RECT rcOurs, rcChild;
        GetClientRect(hwnd, &rcOurs);
        GetClientRect(hwndChild, &rcChild);
        const bool bFills = EqualRect(&rcOurs, &rcChild) != FALSE && IsWindowVisible(hwndChild);
        std::printf("saver window %ldx%ld in ours of %ldx%ld: %s\n", rcChild.right, rcChild.bottom, rcOurs.right,
                    rcOurs.bottom, bFills ? "shown, fills it" : "does not fill it");
        bOk = bOk && bFills;
        // Wine shows nothing that one process draws into a child window of
        // another's, so the pixels are reported, not required.
        int nDrawn = 0;
        for (int i = 0; i < 60 && nDrawn < 40; i++) {
            Pump(100);
            nDrawn = DrawnPixels(hwnd);
        }
        std::printf("coloured pixels seen in our window: %d\n", nDrawn);
        // The saver runs its cycles while our window is there.
        Pump(6000);
        DWORD dwCode = 0;
        GetExitCodeProcess(pi.hProcess, &dwCode);
        std::printf("the saver still runs after 6 s: %s\n", dwCode == STILL_ACTIVE ? "yes" : "no");
        bOk = bOk && dwCode == STILL_ACTIVE;
    }

    if (bAbrupt) {
        std::printf("ending our program without destroying our window\n");
        ExitProcess(bOk ? 0 : 1);
    }
    DestroyWindow(hwnd);
    bOk = EndsWithZero(pi, 10000, "the saver still runs after our window went") && bOk;
    return bOk ? 0 : 1;
}

int PreviewEnded(const char* szSaver)
{
    HWND hwnd = MakeWindow("Dovrelin preview probe", 152, 112);
    Pump(300);
    PROCESS_INFORMATION pi;
    if (!Start(szSaver, "/p ", hwnd, pi))
        return 1;
    HWND hwndChild = nullptr;
    for (int i = 0; i < 100 && !hwndChild; i++) {
        Pump(100);
        hwndChild = FindWindowExA(hwnd, nullptr, "TamrelScreenSaver", nullptr);
    }
    std::printf("saver window in ours: %s\n", hwndChild ? "yes" : "no");
    const bool bOk = EndsWithZero(pi, 60000, "the preview did not end") && hwndChild;
    DestroyWindow(hwnd);
    return bOk ? 0 : 1;
}

int About(const char* szSaver)
{
    HWND hwnd = MakeWindow("Dovrelin about probe", 320, 200);
    Pump(300);
    PROCESS_INFORMATION pi;
    if (!Start(szSaver, "/c:", hwnd, pi))
        return 1;

    bool bOk = true;
    HWND hwndBox = nullptr;
    for (int i = 0; i < 150 && !hwndBox; i++) {
        Pump(100);
        hwndBox = FindWindowA("#32770", "Dovrelin");
    }
    if (!hwndBox) {
        std::printf("no box captioned Dovrelin\n");
        bOk = false;
    } else {
        const bool bOwned = GetWindow(hwndBox, GW_OWNER) == hwnd;
        std::printf("box owned by our window: %s\n", bOwned ? "yes" : "no");
        // The settings dialog shows the About text, its lines as the box had
        // them without the blanks that centred them.
        char szAbout[512] = "";
        GetDlgItemTextA(hwndBox, settings::kAboutText, szAbout, int(sizeof szAbout));
        const std::string s = szAbout;
        const size_t nBreak = s.find("\r\n");
        const std::string strFirst = s.substr(0, nBreak);
        const std::string strSecond = nBreak == std::string::npos ? "" : s.substr(nBreak + 2);
        std::printf("first line: %s\nsecond line: %s\n", strFirst.c_str(), strSecond.c_str());
        const bool bLines = strFirst == "Dovrelin -- Screen Saver From the Sages" && !strSecond.empty() &&
                            strSecond[0] != ' ' && strSecond.find('\n') == std::string::npos;
        std::printf("the program's two lines: %s\n", bLines ? "yes" : "no");
        std::fflush(stdout);
        bOk = bOk && bOwned && bLines;
    }

    // The test closes the box with a key.
    bOk = EndsWithZero(pi, 30000, "the box was not closed") && bOk;
    DestroyWindow(hwnd);
    return bOk ? 0 : 1;
}

std::string Utf8(const std::wstring& wide)
{
    std::string s(size_t(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, s.data(), int(s.size()), nullptr, nullptr);
    s.pop_back();
    return s;
}

// A window's text, asked of it: it may belong to another process.
std::wstring TextOf(HWND hwnd)
{
    DWORD_PTR cch = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &cch);
    std::wstring text(cch + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                        &got);
    text.resize(got);
    return text;
}

void SetTextOf(HWND hwnd, const std::wstring& text)
{
    SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
}

// A control of the settings dialog's, by its option and part.
HWND ControlOf(HWND hwndDialog, const char* szOption, settings::SettingPart part)
{
    return GetDlgItem(hwndDialog, settings::SettingControl(szOption, part));
}

// A button pressed, without waiting for what it opens.
void Press(HWND hwndDialog, int id)
{
    PostMessageW(hwndDialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hwndDialog, id)));
}

// A dialog of this title once it is shown: made ready for the user.
HWND FindDialog(const wchar_t* szTitle, DWORD dwMilliseconds)
{
    for (DWORD waited = 0; waited < dwMilliseconds; waited += 100) {
        Pump(100);
        const HWND hwnd = FindWindowW(L"#32770", szTitle);
        if (hwnd && IsWindowVisible(hwnd))
            return hwnd;
    }
    return nullptr;
}

// Waits for a control's text to be other than it was.
std::wstring ChangedText(HWND hwnd, const std::wstring& was, DWORD dwMilliseconds)
{
    std::wstring text = TextOf(hwnd);
    for (DWORD waited = 0; text == was && waited < dwMilliseconds; waited += 100) {
        Pump(100);
        text = TextOf(hwnd);
    }
    return text;
}

// A file given to the dialog as a user gives it: the picker opened, the
// path written where the file's name goes, Open pressed. The dialog's report
// of the file, once it has one.
std::wstring Choose(HWND hwndDialog, const std::string& strPath)
{
    const HWND hwndReport = ControlOf(hwndDialog, "--quotes", settings::SettingPart::Report);
    SetTextOf(hwndReport, L"");
    Press(hwndDialog, settings::SettingControl("--quotes", settings::SettingPart::Choose));
    const HWND hwndPicker = FindDialog(L"Choose a quotation file", 10000);
    if (!hwndPicker) {
        std::printf("no file picker\n");
        return L"";
    }
    std::printf("the file picker is the dialog's: %s\n", GetWindow(hwndPicker, GW_OWNER) == hwndDialog ? "yes" : "no");
    HWND hwndName = GetDlgItem(hwndPicker, 0x47C); // the name box, a combo box or an edit box
    if (!hwndName)
        hwndName = GetDlgItem(hwndPicker, 0x480);
    const std::wstring path(strPath.begin(), strPath.end());
    SetTextOf(hwndName, path);
    if (TextOf(hwndName) != path)
        std::printf("the file picker's name box did not take the path\n");
    Press(hwndPicker, IDOK);
    return ChangedText(hwndReport, L"", 10000);
}

// Makes our window, starts the settings program for it and finds its dialog.
HWND OpenSettings(const char* szHost, const char* szFont, HWND& hwnd, PROCESS_INFORMATION& pi)
{
    hwnd = MakeWindow("Dovrelin settings probe", 320, 200);
    Pump(300);
    if (!Start(szHost, "/c:", hwnd, pi, szFont))
        return nullptr;
    const HWND hwndDialog = FindDialog(L"Dovrelin", 15000);
    if (!hwndDialog)
        std::printf("no settings dialog\n");
    return hwndDialog;
}

// Each line of a text, marked.
void PrintLines(const char* szMark, const std::wstring& text)
{
    const std::string s = Utf8(text);
    for (size_t start = 0; start < s.size();) {
        const size_t end = std::min(s.find("\r\n", start), s.size());
        std::printf("%s: %s\n", szMark, s.substr(start, end - start).c_str());
        start = end + 2;
    }
}

int Settings(const char* szHost, const char* szFont, const char* szSpeed, char** pszFiles, int nFiles)
{
    HWND hwnd;
    PROCESS_INFORMATION pi;
    const HWND hwndDialog = OpenSettings(szHost, szFont, hwnd, pi);
    if (!hwndDialog)
        return 1;
    const bool bOwned = GetWindow(hwndDialog, GW_OWNER) == hwnd;
    const bool bDisabled = !IsWindowEnabled(hwnd);
    std::printf("dialog owned by our window: %s; our window disabled meanwhile: %s\n", bOwned ? "yes" : "no",
                bDisabled ? "yes" : "no");
    const std::wstring about = TextOf(GetDlgItem(hwndDialog, settings::kAboutText));
    PrintLines("about", about);
    const bool bAbout = about == L"Dovrelin -- Screen Saver From the Sages\r\n\u00A9 2026 the Dovrelin developers; "
                                 L"Hebrew letters from Culmus";
    SetTextOf(ControlOf(hwndDialog, "--speed", settings::SettingPart::Value),
              std::wstring(szSpeed, szSpeed + std::strlen(szSpeed)));
    for (int i = 0; i < nFiles; i++)
        PrintLines("report", Choose(hwndDialog, pszFiles[i]));
    PrintLines("quotations", TextOf(ControlOf(hwndDialog, "--quotes", settings::SettingPart::Value)));
    Press(hwndDialog, IDOK);
    bool bOk = EndsWithZero(pi, 15000, "the dialog did not close on OK") && bOwned && bDisabled && bAbout;
    std::printf("our window enabled again: %s\n", IsWindowEnabled(hwnd) ? "yes" : "no");
    bOk = bOk && IsWindowEnabled(hwnd);
    DestroyWindow(hwnd);
    return bOk ? 0 : 1;
}

int RestoreBuiltIn(const char* szHost, const char* szFont, bool bOk)
{
    HWND hwnd;
    PROCESS_INFORMATION pi;
    const HWND hwndDialog = OpenSettings(szHost, szFont, hwnd, pi);
    if (!hwndDialog)
        return 1;
    PrintLines("speed", TextOf(ControlOf(hwndDialog, "--speed", settings::SettingPart::Value)));
    PrintLines("quotations", TextOf(ControlOf(hwndDialog, "--quotes", settings::SettingPart::Value)));
    PrintLines("report", TextOf(ControlOf(hwndDialog, "--quotes", settings::SettingPart::Report)));
    const HWND hwndName = ControlOf(hwndDialog, "--quotes", settings::SettingPart::Value);
    const std::wstring was = TextOf(hwndName);
    Press(hwndDialog, settings::SettingControl("--quotes", settings::SettingPart::Restore));
    PrintLines("quotations", ChangedText(hwndName, was, 5000));
    Press(hwndDialog, bOk ? IDOK : IDCANCEL);
    // The program says by its exit code which closed it: 0 OK, 1 Cancel.
    const bool bEnded = EndsWith(pi, 15000, "the dialog did not close", bOk ? 0 : 1);
    DestroyWindow(hwnd);
    return bEnded ? 0 : 1;
}

// The check box "Start every show with the first quotation" as the dialog
// opens, then clicked when it is not as asked, then OK.
int FromStart(const char* szHost, const char* szFont, bool bTicked)
{
    HWND hwnd;
    PROCESS_INFORMATION pi;
    const HWND hwndDialog = OpenSettings(szHost, szFont, hwnd, pi);
    if (!hwndDialog)
        return 1;
    const HWND hwndBox = ControlOf(hwndDialog, "--from-start", settings::SettingPart::Value);
    const std::string label = Utf8(TextOf(hwndBox));
    const auto ticked = [hwndBox] {
        DWORD_PTR state = 0;
        SendMessageTimeoutW(hwndBox, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
        return state == BST_CHECKED;
    };
    std::printf("check box: %s\nticked as it opened: %s\n", label.c_str(), ticked() ? "yes" : "no");
    if (ticked() != bTicked)
        PostMessageW(hwndBox, BM_CLICK, 0, 0);
    for (int i = 0; i < 50 && ticked() != bTicked; i++)
        Pump(100);
    std::printf("ticked now: %s\n", ticked() ? "yes" : "no");
    const bool bAsAsked = ticked() == bTicked && label == "&Start every show with the first quotation";
    Press(hwndDialog, IDOK);
    const bool bEnded = EndsWithZero(pi, 15000, "the dialog did not close on OK");
    DestroyWindow(hwnd);
    return bEnded && bAsAsked ? 0 : 1;
}

int Names(const char* szSaver, DWORD cbQuotations, DWORD cbFont)
{
    HMODULE hModule = LoadLibraryExA(szSaver, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!hModule) {
        std::printf("cannot open %s (error %lu)\n", szSaver, GetLastError());
        return 1;
    }
    bool bOk = true;
    char szName[64] = "";
    LoadStringA(hModule, 1, szName, sizeof szName);
    std::printf("string 1: %s\n", szName);
    bOk = bOk && std::strcmp(szName, "Dovrelin") == 0;

    const char* szDescription = "";
    std::string strVersion(GetFileVersionInfoSizeA(szSaver, nullptr), '\0');
    UINT cch = 0;
    void* pv = nullptr;
    if (!strVersion.empty() && GetFileVersionInfoA(szSaver, 0, DWORD(strVersion.size()), strVersion.data()) &&
        VerQueryValueA(strVersion.data(), "\\StringFileInfo\\040904E4\\FileDescription", &pv, &cch))
        szDescription = static_cast<const char*>(pv);
    std::printf("file description: %s\n", szDescription);
    bOk = bOk && std::strcmp(szDescription, "Dovrelin screen saver") == 0;

    const struct {
        WORD wType;
        DWORD cbStored;
    } stored[] = {{10875, cbQuotations}, {17342, cbFont}};
    for (const auto& r : stored) {
        HRSRC hrsrc = FindResourceA(hModule, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(r.wType));
        const DWORD cb = hrsrc ? SizeofResource(hModule, hrsrc) : 0;
        std::printf("resource %u: %lu bytes\n", r.wType, cb);
        bOk = bOk && cb == r.cbStored;
    }
    FreeLibrary(hModule);
    return bOk ? 0 : 1;
}

int Reuse(const char* szSaver, const char* szFolder)
{
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    std::string strLine = std::string("\"") + szSaver + "\" /s";
    if (!CreateProcessA(nullptr, strLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                        &pi)) {
        std::printf("cannot start %s (error %lu)\n", strLine.c_str(), GetLastError());
        return 1;
    }
    std::string strOwn = szFolder;
    strOwn = strOwn.substr(0, strOwn.find_last_of('\\') + 1) + std::to_string(pi.dwProcessId);
    const bool bMoved = MoveFileA(szFolder, strOwn.c_str()) != FALSE;
    std::printf("the new copy is process %lu; the killed copy's folder renamed %s: %s\n", pi.dwProcessId,
                strOwn.c_str(), bMoved ? "yes" : "no");
    ResumeThread(pi.hThread);
    // The test ends the copy with a key once it shows the credits.
    return EndsWithZero(pi, 120000, "the copy did not end") && bMoved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 3 && std::strcmp(argv[1], "preview") == 0)
        return Preview(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "preview-exit") == 0)
        return Preview(argv[2], true);
    if (argc == 3 && std::strcmp(argv[1], "preview-ended") == 0)
        return PreviewEnded(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "about") == 0)
        return About(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "reuse") == 0)
        return Reuse(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "names") == 0)
        return Names(argv[2], std::strtoul(argv[3], nullptr, 10), std::strtoul(argv[4], nullptr, 10));
    if (argc >= 5 && std::strcmp(argv[1], "settings") == 0)
        return Settings(argv[2], argv[3], argv[4], argv + 5, argc - 5);
    if (argc == 5 && std::strcmp(argv[1], "settings-from-start") == 0)
        return FromStart(argv[2], argv[3], std::strcmp(argv[4], "on") == 0);
    if (argc == 5 && std::strcmp(argv[1], "settings-restore") == 0)
        return RestoreBuiltIn(argv[2], argv[3], std::strcmp(argv[4], "ok") == 0);
    std::fprintf(stderr,
                 "usage: probe preview|preview-exit|preview-ended|about SAVER, probe reuse SAVER FOLDER,\n"
                 "       probe names SAVER QUOTATION_BYTES FONT_BYTES, probe settings HOST FONT SPEED FILE...,\n"
                 "       probe settings-restore HOST FONT ok|cancel, or probe settings-from-start HOST FONT on|off\n");
    return 2;
}
