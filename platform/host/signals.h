// SIGTERM, SIGINT and SIGHUP, while they are caught: the host turns each
// into a request to close the program's windows. One that the program was
// started with ignored stays ignored.
#pragma once

namespace platform::host {

class CaughtSignals {
public:
    CaughtSignals();  // starts catching
    ~CaughtSignals(); // puts the previous handlers back
    CaughtSignals(const CaughtSignals&) = delete;
    CaughtSignals& operator=(const CaughtSignals&) = delete;

    // Whether a signal came since the last call.
    static bool Take();
    // A descriptor that becomes readable when a signal comes, so that a
    // host sleeping in poll() wakes for it.
    int WakeFd() const { return wake_[0]; }
    // Whether one came and waits to be taken; safe to ask often.
    static bool Pending();

private:
    int wake_[2] = {-1, -1};
};

} // namespace platform::host
