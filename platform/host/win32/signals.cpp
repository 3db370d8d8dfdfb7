// Windows has no signals: a console's Ctrl+C, Ctrl+Break or closing asks the
// program to close, as SIGINT does on Linux.
#include "platform/host/signals.h"

#include <windows.h>

#include <atomic>

namespace platform::host {
namespace {

std::atomic<bool> g_caught{false};

BOOL WINAPI OnControl(DWORD)
{
    g_caught = true;
    return TRUE;
}

} // namespace

CaughtSignals::CaughtSignals(int)
{
    g_caught = false;
    SetConsoleCtrlHandler(OnControl, TRUE);
}

CaughtSignals::~CaughtSignals() { SetConsoleCtrlHandler(OnControl, FALSE); }

bool CaughtSignals::Take() { return g_caught.exchange(false); }

bool CaughtSignals::Pending() { return g_caught; }

const char* CaughtSignals::Fatal() { return nullptr; }

int CaughtSignals::WakeFd() { return -1; }

} // namespace platform::host
