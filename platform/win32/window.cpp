// The saver's window on today's Windows: topmost over the taskbar when it
// runs; in a preview, a child that fills the settings dialog's little
// screen, takes no input, leaves the cursor alone and ends with that
// screen; and a session that ends takes the saver's files with it.
#include "platform/win32/adapter.h"
#include "platform/win32/session.h"

namespace win32 {

namespace {

WNDPROC pfnSaverProc = nullptr;
// The saver's window, and whether it has had its WM_DESTROY.
HWND hwndCreated = nullptr;
bool bDestroyed = false;

bool IsInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

LRESULT CALLBACK AdapterWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Session& session = CurrentSession();
    if (session.mode == Mode::Preview && IsInput(message))
        return 0;
    if (message == WM_ENDSESSION && wParam) {
        // Windows ends the process when this returns: clean up now.
        DestroyWindow(hwnd);
        RemovePrivateDirectory();
        return 0;
    }
    if (message == WM_DESTROY)
        bDestroyed = true;
    if (message == WM_NCDESTROY)
        session.hwndSaver = nullptr;
    return CallWindowProcA(pfnSaverProc, hwnd, message, wParam, lParam);
}

// The program of the window a preview runs in, and the timer that watches it.
HANDLE hPreviewProgram = nullptr;
UINT_PTR idPreviewWatch = 0;

// A preview ends with the window it previews in, also when that window's
// program ends without destroying it. Where the system then takes the
// saver's window without a word (Wine does), the saver still gets its
// WM_DESTROY, so that it cleans up and quits.
void CALLBACK WatchPreviewWindow(HWND, UINT, UINT_PTR, DWORD)
{
    Session& session = CurrentSession();
    const bool bProgramEnded = hPreviewProgram && WaitForSingleObject(hPreviewProgram, 0) == WAIT_OBJECT_0;
    if (!bProgramEnded && IsWindow(session.hwndGiven))
        return;
    KillTimer(nullptr, idPreviewWatch);
    if (IsWindow(hwndCreated))
        DestroyWindow(hwndCreated);
    else if (hwndCreated && !bDestroyed)
        CallWindowProcA(pfnSaverProc, hwndCreated, WM_DESTROY, 0, 0);
    session.hwndSaver = nullptr;
}

} // namespace

ATOM RegisterSaverClass(const WNDCLASSA* lpWndClass)
{
    WNDCLASSA wc = *lpWndClass;
    pfnSaverProc = wc.lpfnWndProc;
    wc.lpfnWndProc = AdapterWndProc;
    return RegisterClassA(&wc);
}

HWND CreateSaverWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                       HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    Session& session = CurrentSession();
    HWND hwnd;
    if (session.mode == Mode::Preview) {
        RECT rc;
        GetClientRect(session.hwndGiven, &rc);
        hwnd = CreateWindowExA(0, lpClassName, lpWindowName, (dwStyle & ~WS_POPUP) | WS_CHILD, 0, 0, rc.right,
                               rc.bottom, session.hwndGiven, hMenu, hInstance, lpParam);
        if (hwnd) {
            DWORD dwProgram = 0;
            GetWindowThreadProcessId(session.hwndGiven, &dwProgram);
            hPreviewProgram = OpenProcess(SYNCHRONIZE, FALSE, dwProgram);
            idPreviewWatch = SetTimer(nullptr, 0, 500, WatchPreviewWindow);
        }
    } else {
        hwnd = CreateWindowExA(WS_EX_TOPMOST, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                               hMenu, hInstance, lpParam);
    }
    session.hwndSaver = hwnd;
    hwndCreated = hwnd;
    return hwnd;
}

BOOL ScrollSaverWindow(HWND hWnd, int dx, int dy, const RECT* lpRect, const RECT* lpClipRect)
{
    if (CurrentSession().mode != Mode::Preview || lpRect || lpClipRect)
        return ::ScrollWindow(hWnd, dx, dy, lpRect, lpClipRect);
    RECT rc;
    GetClientRect(hWnd, &rc);
    HDC hdc = GetDC(hWnd);
    BitBlt(hdc, dx, dy, rc.right, rc.bottom, hdc, 0, 0, SRCCOPY);
    ReleaseDC(hWnd, hdc);
    RECT rcStill = rc;
    OffsetRect(&rcStill, dx, dy);
    IntersectRect(&rcStill, &rcStill, &rc);
    HRGN hrgnUncovered = CreateRectRgnIndirect(&rc);
    HRGN hrgnStill = CreateRectRgnIndirect(&rcStill);
    CombineRgn(hrgnUncovered, hrgnUncovered, hrgnStill, RGN_DIFF);
    InvalidateRgn(hWnd, hrgnUncovered, TRUE);
    DeleteObject(hrgnStill);
    DeleteObject(hrgnUncovered);
    return TRUE;
}

int ShowSaverCursor(BOOL bShow)
{
    if (CurrentSession().mode == Mode::Preview)
        return 0;
    return ::ShowCursor(bShow);
}

int SaverMessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const Session& session = CurrentSession();
    if (!hWnd && session.mode == Mode::Configure && IsWindow(session.hwndGiven))
        hWnd = session.hwndGiven;
    return MessageBoxA(hWnd, lpText, lpCaption, uType);
}

} // namespace win32
