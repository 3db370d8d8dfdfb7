// A failed check on Windows: the message box and "Program Aborted" that the
// Windows 3.1 run-time library showed, then the program's clean-up, and
// exit code 3.
#include "platform/win32/adapter.h"
#include "platform/win32/session.h"

#include <cstdio>
#include <cstring>

namespace win32 {

namespace {

void (*pfnCleanup)() = nullptr;

} // namespace

void SetAbortCleanup(void (*cleanup)()) { pfnCleanup = cleanup; }

void FailedCheck(const char* szExpression, const char* szFile, unsigned nLine)
{
    char szMessage[512];
    std::snprintf(szMessage, sizeof szMessage, "Assertion failed: %s, file %s, line %u", szExpression, szFile, nLine);

    char szPath[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, szPath, sizeof szPath);
    const char* pSlash = std::strrchr(szPath, '\\');
    const char* szCaption = pSlash ? pSlash + 1 : szPath;

    const UINT uStyle = MB_ICONHAND | (IsWindow(CurrentSession().hwndSaver) ? MB_TASKMODAL : MB_SYSTEMMODAL);
    MessageBoxA(nullptr, szMessage, szCaption, uStyle);
    MessageBoxA(nullptr, "Program Aborted", szCaption, uStyle);
    if (pfnCleanup)
        pfnCleanup();
    RemovePrivateDirectory();
    ExitProcess(3);
}

} // namespace win32
