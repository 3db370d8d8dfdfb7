// The Windows side of the Wine tests: plays the Screen Saver Settings
// dialog. It makes the window that the saver is asked to preview in (/p) or
// to own its About box (/c:), starts the saver, and reports what it finds.
//   probe preview SAVER   the preview draws into our window and ends with it
//   probe preview-exit SAVER  the same, then this program ends, leaving its
//                         window to the system
//   probe about SAVER     the About box is ours, with the program's two lines
//   probe names SAVER QUOTATION_BYTES FONT_BYTES
//                         the name Screen Saver Settings shows, the version's
//                         description, and the stored lengths of the resources
//   probe reuse SAVER FOLDER  starts SAVER /s with the process number of the
//                         killed copy whose folder FOLDER is: the folder is
//                         renamed after the new copy's number before it runs
//                         (the system may give a number again at any time);
//                         the copy must run and end, by a key, with exit code 0
// Each finding is one line on stdout; the exit code is 0 when all held.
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

// Starts the saver with a switch that names our window.
bool Start(const char* szSaver, const char* szSwitch, HWND hwnd, PROCESS_INFORMATION& pi)
{
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::string strLine =
        std::string("\"") + szSaver + "\" " + szSwitch + std::to_string(reinterpret_cast<uintptr_t>(hwnd));
    if (!CreateProcessA(nullptr, strLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("cannot start %s (error %lu)\n", strLine.c_str(), GetLastError());
        return false;
    }
    return true;
}

// Waits for the saver to end, still handling our messages: whether it ended
// in time with exit code 0. Its handles are closed.
bool EndsWithZero(PROCESS_INFORMATION& pi, DWORD dwMilliseconds, const char* szWhenNot)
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
        std::printf("the saver ended, exit code %lu\n", dwCode);
    } else {
        std::printf("%s\n", szWhenNot);
        TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return bEnded && dwCode == 0;
}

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

struct StaticText {
    HWND hwndBox;
    std::string strText;
};

BOOL CALLBACK FindStatic(HWND hwnd, LPARAM lParam)
{
    char szClassName[32] = "";
    GetClassNameA(hwnd, szClassName, sizeof szClassName);
    if (lstrcmpiA(szClassName, "Static") != 0)
        return TRUE;
    char sz[512] = "";
    GetWindowTextA(hwnd, sz, sizeof sz);
    if (std::strlen(sz) > reinterpret_cast<StaticText*>(lParam)->strText.size())
        reinterpret_cast<StaticText*>(lParam)->strText = sz;
    return TRUE;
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
        StaticText text{hwndBox, ""};
        EnumChildWindows(hwndBox, FindStatic, reinterpret_cast<LPARAM>(&text));
        const std::string& s = text.strText;
        const size_t nBreak = s.find('\n');
        const std::string strFirst = s.substr(0, nBreak);
        const std::string strSecond = nBreak == std::string::npos ? "" : s.substr(nBreak + 1);
        std::printf("first line: %s\nsecond line: %s\n", strFirst.c_str(), strSecond.c_str());
        const bool bLines = strFirst == "Dovrelin -- Screen Saver From the Sages" &&
                            strSecond.compare(0, 6, "      ") == 0 && strSecond.size() > 6 && strSecond[6] != ' ' &&
                            strSecond.find('\n') == std::string::npos;
        std::printf("the program's two lines: %s\n", bLines ? "yes" : "no");
        std::fflush(stdout);
        bOk = bOk && bOwned && bLines;
    }

    // The test closes the box with a key.
    bOk = EndsWithZero(pi, 30000, "the box was not closed") && bOk;
    DestroyWindow(hwnd);
    return bOk ? 0 : 1;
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
    bOk = bOk && std::strcmp(szDescription, "SCRNSAVE :Dovrelin-from the Sages") == 0;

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
    if (argc == 3 && std::strcmp(argv[1], "about") == 0)
        return About(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "reuse") == 0)
        return Reuse(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "names") == 0)
        return Names(argv[2], std::strtoul(argv[3], nullptr, 10), std::strtoul(argv[4], nullptr, 10));
    std::fprintf(stderr,
                 "usage: probe preview|preview-exit|about SAVER, probe reuse SAVER FOLDER, or probe names SAVER "
                 "QUOTATION_BYTES FONT_BYTES\n");
    return 2;
}
