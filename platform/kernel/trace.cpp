#include "platform/kernel/trace.h"

#include "platform/win31.h"

#include <cstdio>
#include <cstring>
#include <set>

namespace platform::kernel {

void TraceUnsupported(const std::string& what)
{
    static std::set<std::string> said;
    if (!said.insert(what).second)
        return;
    char path[512];
    const char* program = "";
    if (GetModuleFileName(nullptr, path, sizeof path) > 0) {
        const char* slash = std::strrchr(path, '/');
        program = slash ? slash + 1 : path;
    }
    std::fprintf(stderr, "%s: not supported: %s\n", program, what.c_str());
}

} // namespace platform::kernel
