// Prints what the build installs beside the program, made from the host's
// option table: the XScreenSaver settings file, the manual page or --help.
//   dovrelin_host_docs xscreensaver | man VERSION | help
#include "platform/host/option_texts.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    std::string text;
    if (what == "xscreensaver" && argc == 2)
        text = platform::host::XScreenSaverConfig();
    else if (what == "man" && argc == 3)
        text = platform::host::ManualPage(argv[2]);
    else if (what == "help" && argc == 2)
        text = platform::host::HelpText();
    else {
        std::fputs("usage: dovrelin_host_docs xscreensaver | man VERSION | help\n", stderr);
        return 2;
    }
    return std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 2 : 0;
}
