#include "platform/host/signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform::host {
namespace {

volatile std::sig_atomic_t g_caught = 0;
volatile int g_wake = -1;
int g_drain = -1;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[3];
struct sigaction g_previousFileSize;

void OnSignal(int)
{
    const int saved = errno;
    g_caught = 1;
    if (g_wake >= 0) {
        const char byte = 0;
        (void)!write(g_wake, &byte, 1); // a full pipe already wakes the reader
    }
    errno = saved;
}

} // namespace

CaughtSignals::CaughtSignals()
{
    g_caught = 0;
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_wake = wake_[1];
        g_drain = wake_[0];
    }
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
    g_wake = -1;
    g_drain = -1;
    for (int fd : wake_)
        if (fd >= 0)
            close(fd);
    sigaction(SIGXFSZ, &g_previousFileSize, nullptr);
}

bool CaughtSignals::Pending() { return g_caught != 0; }

bool CaughtSignals::Take()
{
    if (!g_caught)
        return false;
    g_caught = 0;
    char bytes[64];
    while (g_drain >= 0 && read(g_drain, bytes, sizeof bytes) > 0)
        ;
    return true;
}

} // namespace platform::host
