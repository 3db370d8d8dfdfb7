// Internal to sprite/.
#pragma once

// A call through a null sprite pointer is a programming error that the checks
// report. C++ lets a compiler assume 'this' is never null, so the pointer is
// read back through a volatile copy to keep the test.
inline bool NotNull(const void* p)
{
    const void* volatile copy = p;
    return copy != nullptr;
}
