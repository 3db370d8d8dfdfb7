// The program's entry on Windows: reads today's screen saver command line,
// applies the single-copy rule, and runs the saver's own WinMain.
#include "platform/host/win32/command_line.h"
#include "platform/win32/adapter.h"
#include "platform/win32/session.h"

#include <cstdio>

namespace win32 {

Session& CurrentSession()
{
    static Session session;
    return session;
}

} // namespace win32

namespace {

// One copy per user session. Win32 always passes a null previous instance,
// so the rule is a named mutex; it goes when the process ends, however it
// ends. When another copy holds it, the previous instance is our own
// handle, as every copy of a Win32 program has the same one.
HINSTANCE PreviousInstance(HINSTANCE hInstance)
{
    const HANDLE hMutex = CreateMutexA(nullptr, FALSE, "Local\\Dovrelin.ScreenSaver");
    if (hMutex && GetLastError() == ERROR_ALREADY_EXISTS)
        return hInstance;
    return nullptr;
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpszCmdLine, int nCmdShow)
{
    using platform::host::win32::Mode;
    const platform::host::win32::SaverCommand command = platform::host::win32::ParseCommandLine(lpszCmdLine);
    win32::Session& session = win32::CurrentSession();
    session.mode = command.mode;
    session.hwndGiven = reinterpret_cast<HWND>(command.window);

    char szConfigure[] = "/c";
    char szRun[] = "/s";
    HINSTANCE hPrevInstance = nullptr;
    switch (command.mode) {
    case Mode::ChangePassword: return 0;
    case Mode::Invalid:
        std::fprintf(stderr, "dovrelin: /p needs the number of the window to preview in: \"%s\"\n", lpszCmdLine);
        return 2;
    case Mode::Preview:
        if (!IsWindow(session.hwndGiven)) {
            std::fprintf(stderr, "dovrelin: no window %s to preview in\n", lpszCmdLine);
            return 2;
        }
        break;
    case Mode::Run: hPrevInstance = PreviousInstance(hInstance); break;
    case Mode::Configure: break;
    }

    const int nResult =
        SaverWinMain(hInstance, hPrevInstance, command.mode == Mode::Configure ? szConfigure : szRun, nCmdShow);
    win32::RemovePrivateDirectory();
    return nResult;
}
