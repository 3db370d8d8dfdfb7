#include "platform/host/signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace platform::host {
namespace {

volatile std::sig_atomic_t g_caught = 0;
volatile std::sig_atomic_t g_fatal = 0;
volatile int g_wake = -1;
int g_pipe[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};
struct sigaction g_previous[std::size(kSignals)];
struct sigaction g_previousFileSize;

void OnSignal(int signal)
{
    const int saved = errno;
    g_caught = 1;
    const bool request = signal == SIGTERM || signal == SIGINT || signal == SIGHUP;
    if (g_fatal == 0 && !request)
        g_fatal = signal;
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
    g_fatal = 0;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == 0)
        g_wake = g_pipe[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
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
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    g_wake = -1;
    for (int& fd : g_pipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    sigaction(SIGXFSZ, &g_previousFileSize, nullptr);
}

bool CaughtSignals::Pending() { return g_caught != 0; }

const char* CaughtSignals::Fatal() { return g_fatal ? sigabbrev_np(g_fatal) : nullptr; }

int CaughtSignals::WakeFd() { return g_pipe[0]; }

bool CaughtSignals::Take()
{
    if (!g_caught)
        return false;
    g_caught = 0;
    char bytes[64];
    while (g_pipe[0] >= 0 && read(g_pipe[0], bytes, sizeof bytes) > 0)
        ;
    return true;
}

} // namespace platform::host
