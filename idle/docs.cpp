// Prints dovrelin-idle's manual page, made from its option table.
#include "idle/options.h"

#include <cstdio>

int main() { return std::fputs(idle::ManualPage().c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 2 : 0; }
