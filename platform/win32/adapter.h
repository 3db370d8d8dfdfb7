// The Windows adapter's calls: what the saver asks of Windows 3.1 where
// today's Windows means something else (the screen saver command line,
// the single-copy rule, writable folders, resource sizes, preview windows).
// The stand-in platform header maps the saver's Windows names onto these.
#pragma once

#include <windows.h>

// The saver's own entry, which the adapter's WinMain calls with a Windows 3.1
// command line ("/c" or "/s") and a previous-instance handle that says
// whether another copy runs.
int SaverWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

namespace win32 {

// GetSystemDirectory: a folder of this process's own under
// %LOCALAPPDATA%\Dovrelin, made on first use, which the user may write.
UINT GetPrivateDirectory(LPSTR lpBuffer, UINT uSize);
// Takes the private folder away again once the saver has emptied it.
void RemovePrivateDirectory();
// Windows 3.1's GetTempFileName: a new empty file in %TEMP%. The name is
// given only when it fits the 144 characters a Windows 3.1 buffer holds.
UINT GetTempFileName16(BYTE cDrive, LPCSTR lpPrefix, UINT uUnique, LPSTR lpTempFile);

// LoadResource, remembering the size of what it loaded, and GlobalSize,
// which gives that size for a loaded resource as Windows 3.1 did.
HGLOBAL LoadSizedResource(HMODULE hModule, HRSRC hResInfo);
SIZE_T ResourceGlobalSize(HGLOBAL hMem);

// AddFontResource for the session, or for this process alone when the
// shared form is refused; RemoveFontResource takes it away the same way.
int AddFontResource16(LPCSTR lpFileName);
BOOL RemoveFontResource16(LPCSTR lpFileName);

// The saver's window class, with the adapter's procedure in front of the
// saver's: a preview takes no input, and a session that ends cleans up.
ATOM RegisterSaverClass(const WNDCLASSA* lpWndClass);
// The saver's full-screen popup: topmost when it runs, a child filling the
// preview window when it previews.
HWND CreateSaverWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                       HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
// ScrollWindow. In a preview, whose parent window belongs to another
// process, the window's pixels are moved on its own DC (Wine's ScrollWindow
// does not return there); the uncovered strip is invalidated all the same.
BOOL ScrollSaverWindow(HWND hWnd, int dx, int dy, const RECT* lpRect, const RECT* lpClipRect);
// A preview leaves the cursor alone.
int ShowSaverCursor(BOOL bShow);
// An ownerless box is owned by the window that /c:HWND named.
int SaverMessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// The failed check: two message boxes, the program's clean-up, exit code 3.
[[noreturn]] void FailedCheck(const char* szExpression, const char* szFile, unsigned nLine);
void SetAbortCleanup(void (*cleanup)());

} // namespace win32
