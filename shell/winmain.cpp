/*
 * Takes the saver from its command line to the quit message. WinMain either shows the about box or
 * registers the window class, lets InitSaver create the window and stays in RunSaver. The class
 * must be registered first, because InitSaver creates the window by the name szAppName.
 */
#include "shell/shell.h"

const char szAppName[] = "TamrelScreenSaver";

namespace {

const char szAboutText[] = "Dovrelin -- Screen Saver From the Sages\n"
                           "      \xA9 2026 the Dovrelin developers; Hebrew letters from Culmus";

} // namespace

BOOL RegisterSaverClass(HINSTANCE hInstance)
{
    WNDCLASS wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = MAINWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = nullptr;
    wc.hCursor = nullptr;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = szAppName;
    return RegisterClass(&wc);
}

int RunSaver()
{
    MSG msg;

    // Keys and mouse messages from before the window was up are dropped.
    while (PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        ;
    while (PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
        ;

    // GetMessage returns 0 for the quit message, which MAINWNDPROC posts when the window is
    // destroyed.
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return int(msg.wParam);
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow)
{
    // The tests run left to right, so an empty line fails on its terminator before the second
    // character is read. What follows the letter is ignored: "/c:1234" counts as "/c".
    if ((lpszCmdLine[0] == '-' || lpszCmdLine[0] == '/') && (lpszCmdLine[1] == 'c' || lpszCmdLine[1] == 'C')) {
        MessageBox(nullptr, szAboutText, "Dovrelin", MB_OK);
        return 0;
    }
    if (hPrevInstance)
        return 0;
    if (!RegisterSaverClass(hInstance))
        return 0;
    if (!InitSaver(hInstance, nCmdShow))
        return 0;
    return RunSaver();
}
