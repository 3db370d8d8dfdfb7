// A timing record of the live host for the benchmark: one line for each
// read of the screen, each write to it and each frame presented, with the
// back end's clock in microseconds. Made only when DOVRELIN_TRACE names a
// file; internal to the host.
#pragma once

#include "platform/win31.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>

namespace platform::host {

class HostTrace {
public:
    // The trace DOVRELIN_TRACE asks for; nothing when it is unset or the
    // file cannot be made.
    static std::unique_ptr<HostTrace> FromEnvironment();
    ~HostTrace();
    HostTrace(const HostTrace&) = delete;
    HostTrace& operator=(const HostTrace&) = delete;

    void Read(int64_t us) { std::fprintf(file_, "R %lld\n", static_cast<long long>(us)); }
    void Wrote(int64_t us, const RECT& r)
    {
        std::fprintf(file_, "W %lld %d %d %d %d\n", static_cast<long long>(us), int(r.left), int(r.top), int(r.right),
                     int(r.bottom));
    }
    void Presented(int64_t us) { std::fprintf(file_, "P %lld\n", static_cast<long long>(us)); }

private:
    explicit HostTrace(FILE* file) : file_(file) {}
    FILE* file_;
};

// The requests the X11 picture sends, for the benchmark's client that
// replays them without drawing: a line for each, with microseconds since
// the record began. Made only when DOVRELIN_X_TRACE names a file.
class RequestTrace {
public:
    static std::unique_ptr<RequestTrace> FromEnvironment();
    ~RequestTrace();
    RequestTrace(const RequestTrace&) = delete;
    RequestTrace& operator=(const RequestTrace&) = delete;

    // One request: a letter for what it does, then its numbers.
    void Sent(char what, std::initializer_list<int> numbers);

private:
    RequestTrace(FILE* file, int64_t startUs) : file_(file), startUs_(startUs) {}
    FILE* file_;
    int64_t startUs_;
};

} // namespace platform::host
