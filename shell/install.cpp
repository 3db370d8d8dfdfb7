#include "shell/shell.h"

#include "resources/resources.h"

#include <cerrno>
#include <cstring>

char szDovrelinInp[144];
char szDvhebrewTTF[144];
char szDvhebrewFOT[144];
FILE* fileInp = nullptr;

namespace {

// What is installed now, so that a failed check or a failed start can
// take it all away again.
struct Installed {
    bool bQuotations;
    bool bFontFile;
    bool bFontResource;
    bool bFontAdded;
} installed;

void RemoveWhatIsInstalled()
{
    if (fileInp) {
        std::fclose(fileInp);
        fileInp = nullptr;
    }
    if (installed.bFontAdded)
        RemoveFontResource(szDvhebrewFOT);
    if (installed.bQuotations)
        std::remove(szDovrelinInp);
    if (installed.bFontResource)
        std::remove(szDvhebrewFOT);
    if (installed.bFontFile)
        std::remove(szDvhebrewTTF);
    installed = Installed{};
}

// Says why the saver cannot start: what failed, then the system's reason
// for it when it gave one.
void SayFailure(const char* szWhat, int nError)
{
    char szText[256];
    if (nError)
        std::snprintf(szText, sizeof szText, "%s: %s.", szWhat, std::strerror(nError));
    else
        std::snprintf(szText, sizeof szText, "%s.", szWhat);
    MessageBox(nullptr, szText, "Dovrelin", MB_ICONHAND);
}

// One step of writing a file; the first that fails gives the reason.
void Step(BOOL bDone, BOOL& bWhole, int& nError)
{
    if (!bDone && bWhole)
        nError = errno;
    bWhole = bDone && bWhole;
}

// Writes a resource into a new file: whole chunks of 512 bytes, then the
// rest. Whether the whole file was written (a full disk writes part of it);
// when not, nError is the system's reason.
bool CopyResource(HINSTANCE hInstance, WORD wType, const char* szFile, int& nError)
{
    HRSRC hrsrc = FindResource(hInstance, MAKEINTRESOURCE(1), MAKEINTRESOURCE(wType));
    HGLOBAL hglb = LoadResource(hInstance, hrsrc);
    const LONG lSize = LONG(GlobalSize(hglb));
    const char* lpData = (const char*)LockResource(hglb);
    BOOL bWhole = TRUE;
    errno = 0;
    HFILE hfile = _lcreat(szFile, 0);
    Step(hfile != HFILE_ERROR, bWhole, nError);
    LONG l;
    for (l = 0; l < lSize / 512; l++)
        Step(_hwrite(hfile, lpData + l * 512, 512) == 512, bWhole, nError);
    Step(_hwrite(hfile, lpData + l * 512, lSize % 512) == lSize % 512, bWhole, nError);
    Step(_lclose(hfile) == 0, bWhole, nError);
    GlobalUnlock(hglb);
    FreeResource(hglb);
    return bWhole;
}

// The system folder joined with a file name; FALSE, and the reason said, when
// the folder cannot be had or the path would not fit.
BOOL SystemPath(char* szPath, const char* szName)
{
    errno = 0;
    const UINT n = GetSystemDirectory(szPath, 143);
    if (n == 0) {
        SayFailure("Dovrelin cannot make its private folder for the font files", errno);
        return FALSE;
    }
    if (n + 1 + std::strlen(szName) > 143) {
        MessageBox(nullptr, "Dovrelin's private folder has too long a path.", "Dovrelin", MB_ICONHAND);
        return FALSE;
    }
    std::strcat(szPath, "/");
    std::strcat(szPath, szName);
    return TRUE;
}

} // namespace

BOOL InitSaver(HINSTANCE hInstance, int nCmdShow)
{
    SetAbortCleanup(RemoveWhatIsInstalled);
    if (!SystemPath(szDvhebrewTTF, "dvhebrew.ttf") || !SystemPath(szDvhebrewFOT, "dvhebtmp.fot"))
        return FALSE;
    errno = 0;
    if (!GetTempFileName(0, "dvt", 0, szDovrelinInp)) {
        SayFailure("Dovrelin cannot make its file in the temporary folder", errno);
        return FALSE;
    }
    installed.bQuotations = true;
    installed.bFontFile = true;
    int nError = 0;
    if (!CopyResource(hInstance, RT_QUOTATIONS, szDovrelinInp, nError) ||
        !CopyResource(hInstance, RT_HEBREW_FONT, szDvhebrewTTF, nError)) {
        RemoveWhatIsInstalled();
        SayFailure("Dovrelin cannot write its files in full", nError);
        return FALSE;
    }

    installed.bFontResource = CreateScalableFontResource(0, szDvhebrewFOT, szDvhebrewTTF, nullptr) != 0;
    CHECK_AT(installed.bFontResource, "CreateScalableFontResource(0, szDvhebrewFOT, szDvhebrewTTF, NULL)", "DOVSAVER",
             143);
    installed.bFontAdded = AddFontResource(szDvhebrewFOT) != 0;
    CHECK_AT(installed.bFontAdded, "AddFontResource(szDvhebrewFOT)", "DOVSAVER", 144);
    fileInp = std::fopen(szDovrelinInp, "r");
    CHECK_AT(fileInp != nullptr, "fileInp", "DOVSAVER", 150);

    RECT rc;
    GetWindowRect(GetDesktopWindow(), &rc);
    HWND hwnd = CreateWindow(szAppName, "", WS_POPUP, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, nullptr,
                             nullptr, hInstance, nullptr);
    if (!hwnd) {
        RemoveWhatIsInstalled();
        return FALSE;
    }
    ShowWindow(hwnd, nCmdShow);
    UpdateWindow(hwnd);
    return TRUE;
}

void RemoveInstalled()
{
    // Closed once: a failed check's clean-up must not close it again.
    FILE* file = fileInp;
    fileInp = nullptr;
    CHECK_AT(!std::fclose(file), "!fclose(fileInp)", "DOVSAVER", 184);
    CHECK_AT(!std::remove(szDovrelinInp), "!remove(szDovrelinInp)", "DOVSAVER", 185);
    installed.bQuotations = false;
    CHECK_AT(RemoveFontResource(szDvhebrewFOT), "RemoveFontResource(szDvhebrewFOT)", "DOVSAVER", 186);
    installed.bFontAdded = false;
    CHECK_AT(!std::remove(szDvhebrewFOT), "!remove(szDvhebrewFOT)", "DOVSAVER", 187);
    installed.bFontResource = false;
    CHECK_AT(!std::remove(szDvhebrewTTF), "!remove(szDvhebrewTTF)", "DOVSAVER", 188);
    installed.bFontFile = false;
}
