// A note on stderr when the program asks for what this layer does not do.
// Internal to platform/.
#pragma once

#include <string>

namespace platform::kernel {

// Says "<program>: not supported: <what>" once for each distinct text, so a
// call that fails for want of an implementation does not fail silently.
void TraceUnsupported(const std::string& what);

} // namespace platform::kernel
