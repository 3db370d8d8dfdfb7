#include "platform/host/signals.h"

#include <csignal>

namespace platform::host {
namespace {

volatile std::sig_atomic_t g_caught = 0;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[3];
struct sigaction g_previousFileSize;

void OnSignal(int) { g_caught = 1; }

} // namespace

CaughtSignals::CaughtSignals()
{
    g_caught = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) {
        // A signal the parent ignores (nohup, a background job) stays ignored.
        sigaction(kSignals[i], nullptr, &g_previous[i]);
        if (g_previous[i].sa_handler != SIG_IGN)
            sigaction(kSignals[i], &action, nullptr);
    }
    // A file that grows past the size limit fails its write, which is said,
    // instead of ending the program with its files half written.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &g_previousFileSize);
}

CaughtSignals::~CaughtSignals()
{
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    sigaction(SIGXFSZ, &g_previousFileSize, nullptr);
}

bool CaughtSignals::Pending() { return g_caught != 0; }

bool CaughtSignals::Take()
{
    if (!g_caught)
        return false;
    g_caught = 0;
    return true;
}

} // namespace platform::host
