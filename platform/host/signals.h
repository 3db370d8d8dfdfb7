// Signals, while they are caught: SIGTERM, SIGINT and SIGHUP ask the program
// to close; every other signal that would end the process from outside
// (SIGPIPE, SIGALRM, SIGUSR1 ...) ends it too, through the same clean-up,
// as a failure. One that the program was started with ignored stays ignored.
#pragma once

namespace platform::host {

class CaughtSignals {
public:
    // Starts catching. With `hangUpAfterMs`, a program that has not ended
    // that long after a signal (its display server stopped or hung) is ended
    // without it: its files are removed and it exits with 2.
    explicit CaughtSignals(int hangUpAfterMs = 0);
    ~CaughtSignals(); // puts the previous handlers back
    CaughtSignals(const CaughtSignals&) = delete;
    CaughtSignals& operator=(const CaughtSignals&) = delete;

    // Whether a signal came since the last call.
    static bool Take();
    // Whether one came and waits to be taken; safe to ask often.
    static bool Pending();
    // The name (without SIG) of the first signal that came which is not a
    // request to close; null when none did.
    static const char* Fatal();
    // A descriptor that becomes readable when a signal comes, so that a
    // back end sleeping in poll() wakes for it; -1 when there is none.
    static int WakeFd();
};

} // namespace platform::host
