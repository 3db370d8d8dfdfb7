// The running program's file, as the operating system names it. Internal to
// platform/: module_posix.cpp on Linux, module_win32.cpp on Windows.
#pragma once

#include <string>

namespace platform::kernel {

// The full path of the program's file; empty when it cannot be had.
std::string ProgramPath();
// The same without its folders: the name a message box's caption shows.
std::string ProgramName();

} // namespace platform::kernel
