// The program's entry on Windows: today's screen saver command line, then
// the saver on the back end of this build, as on Linux.
#include "platform/host/host.h"
#include "platform/host/quotes_file.h"
#include "platform/host/win32/command_line.h"
#include "platform/host/win32/settings.h"
#include "platform/resources.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace platform::host;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    const win32::SaverCommand command = win32::ParseCommandLine(line.c_str());
    Options options;
    options.commandLine = "/s";
    switch (command.mode) {
    case win32::Mode::ChangePassword: return 0; // the saver has no password
    case win32::Mode::Invalid:
        std::fprintf(stderr, "dovrelin: /p needs the number of the window to preview in: \"%s\"\n", line.c_str());
        return 2;
    case win32::Mode::Configure: options.commandLine = "/c"; [[fallthrough]];
    case win32::Mode::Preview:
        if (command.window)
            options.windowId = command.window;
        break;
    case win32::Mode::Run: break;
    }
    std::vector<platform::Resource> resources(ProgramResources().begin(), ProgramResources().end());
    std::string quotations;
    if (command.mode != win32::Mode::Configure) {
        const win32::SaverSettings settings = win32::LoadSettings();
        options.speed = settings.speed;
        // A file that has become unreadable or broken since it was chosen is
        // said once (its lines on stderr), and the built-in quotations shown.
        if (!ResourcesWithQuotations(settings.quotesFile, ProgramResources(), resources, quotations))
            resources.assign(ProgramResources().begin(), ProgramResources().end());
    }
    platform::InstallResources(resources);
    std::string error;
    int result = 2;
    if (std::unique_ptr<Backend> backend = Host::Pick(options, error)) {
        Host host(options, std::move(backend));
        result = host.Run(error);
    }
    if (!error.empty())
        std::fprintf(stderr, "dovrelin: %s\n", error.c_str());
    return result;
}
