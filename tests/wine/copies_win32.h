// Other copies of the running test program, started and ended as Windows
// starts and kills processes, in terms of no Windows type: the test itself
// includes the platform's header, which Windows' would clash with.
#pragma once

#include <string>

namespace copies {

// Starts this program again with `arguments`; a number for the copy, or -1.
int Start(const std::string& arguments);
// Waits up to `seconds` for a copy to end: its exit code, or -1.
int Wait(int copy, int seconds);
// Ends a copy from outside, at once, as the system ends a process it kills:
// no code of the copy's runs.
void Kill(int copy);
unsigned ProcessId();
void Pause(int milliseconds);
[[noreturn]] void PauseForever();

} // namespace copies
