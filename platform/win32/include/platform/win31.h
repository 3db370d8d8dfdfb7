// The Windows build's platform header: the real Windows API, with the few
// Windows 3.1 calls whose meaning modern Windows changed sent to the
// adapter. It stands where the Linux build's platform/win31.h stands, so
// the saver's sources build unchanged against either.
#pragma once

#ifndef STRICT
#define STRICT
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// windowsx.h gives GetWindowInstance, as the Linux platform header does.
#include <windows.h>
#include <windowsx.h>

#include "platform/win32/adapter.h"

#include <cstdint>

// The adapter's WinMain reads today's command line and calls the saver's.
#define WinMain SaverWinMain

// Files: a writable folder for the font files, %TEMP% for the quotation
// file, resource sizes as Windows 3.1 gave them, and the font registered
// for this process alone where the session will not have it.
#undef GetSystemDirectory
#define GetSystemDirectory win32::GetPrivateDirectory
#undef GetTempFileName
#define GetTempFileName win32::GetTempFileName16
#define LoadResource win32::LoadSizedResource
#define GlobalSize win32::ResourceGlobalSize
#undef AddFontResource
#define AddFontResource win32::AddFontResource16
#undef RemoveFontResource
#define RemoveFontResource win32::RemoveFontResource16

// The window: topmost when it runs, a child of the preview window when it
// previews, and the About box owned by the window /c:HWND names.
#undef RegisterClass
#define RegisterClass win32::RegisterSaverClass
#undef CreateWindow
#define CreateWindow win32::CreateSaverWindow
#define ShowCursor win32::ShowSaverCursor
#define ScrollWindow win32::ScrollSaverWindow
#undef MessageBox
#define MessageBox win32::SaverMessageBox

// The program's checks report the expression text, source file stem and line
// number that the program documents for them.
#define SetAbortCleanup win32::SetAbortCleanup
#define CHECK_AT(condition, text, file, line) ((condition) ? (void)0 : win32::FailedCheck(text, file, line))

// Win32 has no procedure instances: a callback is called as it is.
#undef MakeProcInstance
#undef FreeProcInstance
inline FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE) { return lpProc; }
inline void FreeProcInstance(FARPROC) {}
