#include "platform/host/signals.h"

#include "platform/instance.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace platform::host {
namespace {

volatile std::sig_atomic_t g_caught = 0;
volatile std::sig_atomic_t g_fatal = 0;
volatile int g_wake = -1;
int g_pipe[2] = {-1, -1};
volatile int g_watchWake = -1;
int g_watch[2] = {-1, -1};

// Watches over the end after a signal from its own thread, since the main
// one may be stuck in a call to a display server that does not answer.
struct Watchdog {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};
Watchdog* g_watchdog = nullptr;

void Watch(Watchdog& w, int graceMs)
{
    pollfd fd{g_watch[0], POLLIN, 0};
    while (poll(&fd, 1, -1) < 0 && errno == EINTR)
        ;
    std::unique_lock lock(w.mutex);
    if (w.ended.wait_for(lock, std::chrono::milliseconds(graceMs), [&] { return w.done; }))
        return;
    platform::AbandonCopy();
    std::fputs("dovrelin: the display did not answer after a signal: ended without it\n", stderr);
    _exit(2);
}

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
    const char byte = 0;
    if (g_wake >= 0)
        (void)!write(g_wake, &byte, 1); // a full pipe already wakes the reader
    if (g_watchWake >= 0)
        (void)!write(g_watchWake, &byte, 1);
    errno = saved;
}

} // namespace

CaughtSignals::CaughtSignals(int hangUpAfterMs)
{
    g_caught = 0;
    g_fatal = 0;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == 0)
        g_wake = g_pipe[1];
    if (hangUpAfterMs > 0 && pipe2(g_watch, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_watchWake = g_watch[1];
        g_watchdog = new Watchdog;
        g_watchdog->thread = std::thread(Watch, std::ref(*g_watchdog), hangUpAfterMs);
    }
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
    if (g_watchdog) {
        {
            std::lock_guard lock(g_watchdog->mutex);
            g_watchdog->done = true;
        }
        g_watchdog->ended.notify_one();
        const char byte = 0;
        (void)!write(g_watchWake, &byte, 1);
        g_watchdog->thread.join();
        delete g_watchdog;
        g_watchdog = nullptr;
    }
    g_watchWake = -1;
    for (int* pipe : {g_pipe, g_watch})
        for (int i = 0; i < 2; ++i) {
            if (pipe[i] >= 0)
                close(pipe[i]);
            pipe[i] = -1;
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
