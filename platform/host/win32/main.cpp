// The program's entry on Windows: today's screen saver command line, then
// the saver on the back end of this build, as on Linux.
#include "platform/host/win32/saver.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace platform::host::win32;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    int code = 0;
    std::string error;
    if (const std::optional<platform::host::Options> options = SaverOptions(line, code, error))
        code = RunSaver(*options, error);
    if (!error.empty())
        std::fprintf(stderr, "dovrelin: %s\n", error.c_str());
    return code;
}
