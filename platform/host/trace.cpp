/*
 * Opens the trace files that environment variables name; each record owns its file until its
 * destructor closes it. A null record means no tracing.
 */
#include "platform/host/trace.h"

#include <chrono>
#include <cstdlib>

namespace platform::host {

namespace {

// The file a variable names, written out in large pieces so that tracing
// costs the run little; null when unset or it cannot be made.
FILE* OpenNamed(const char* variable)
{
    const char* path = std::getenv(variable);
    // A variable set to nothing counts as unset.
    if (!path || !*path)
        return nullptr;
    // The "e" closes the descriptor on exec, so no program started from here inherits it.
    FILE* file = std::fopen(path, "we");
    // Has to come before any other operation on the stream.
    if (file)
        std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    return file;
}

} // namespace

std::unique_ptr<HostTrace> HostTrace::FromEnvironment()
{
    FILE* file = OpenNamed("DOVRELIN_TRACE");
    return file ? std::unique_ptr<HostTrace>(new HostTrace(file)) : nullptr;
}

HostTrace::~HostTrace() { std::fclose(file_); }

std::unique_ptr<RequestTrace> RequestTrace::FromEnvironment()
{
    FILE* file = OpenNamed("DOVRELIN_X_TRACE");
    if (!file)
        return nullptr;
    using namespace std::chrono;
    // A steady clock, so that setting the system's time cannot bend the offsets Sent takes from
    // this start.
    const int64_t now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    return std::unique_ptr<RequestTrace>(new RequestTrace(file, now));
}

RequestTrace::~RequestTrace() { std::fclose(file_); }

void RequestTrace::Sent(char what, std::initializer_list<int> numbers)
{
    using namespace std::chrono;
    const int64_t now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    // Sent('C', {1, 2}) 250 microseconds after the start gives "C 250 1 2".
    std::fprintf(file_, "%c %lld", what, static_cast<long long>(now - startUs_));
    for (const int n : numbers)
        std::fprintf(file_, " %d", n);
    std::fputc('\n', file_);
}

} // namespace platform::host
