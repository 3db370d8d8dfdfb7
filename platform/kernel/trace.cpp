/*
 * Reports unsupported requests on stderr, remembering each text for the life of the process.
 */
#include "platform/kernel/trace.h"

#include "platform/kernel/module.h"

#include <cstdio>
#include <set>

namespace platform::kernel {

void TraceUnsupported(const std::string& what)
{
    static std::set<std::string> said;
    // second is false when the text was already in the set.
    if (!said.insert(what).second)
        return;
    std::fprintf(stderr, "%s: not supported: %s\n", ProgramName().c_str(), what.c_str());
}

} // namespace platform::kernel
