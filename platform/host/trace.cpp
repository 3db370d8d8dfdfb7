#include "platform/host/trace.h"

#include <cstdlib>

namespace platform::host {

std::unique_ptr<HostTrace> HostTrace::FromEnvironment()
{
    const char* path = std::getenv("DOVRELIN_TRACE");
    if (!path || !*path)
        return nullptr;
    FILE* file = std::fopen(path, "we");
    if (!file)
        return nullptr;
    // Written out in large pieces, so that tracing costs the run little.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    return std::unique_ptr<HostTrace>(new HostTrace(file));
}

HostTrace::~HostTrace() { std::fclose(file_); }

} // namespace platform::host
