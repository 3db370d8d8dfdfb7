// The program's entry on Linux: reads the host options, then runs the saver
// on the host they pick, as Windows' start-up code ran WinMain.
#include "platform/host/headless.h"
#include "platform/host/live.h"
#include "platform/host/quotes_file.h"
#include "platform/resources.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string error;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<platform::host::Options> options = platform::host::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "dovrelin: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(platform::host::HelpText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("Dovrelin %s\nmodule %s: %s\n", DOVRELIN_VERSION, DOVRELIN_MODULE_NAME,
                    DOVRELIN_MODULE_DESCRIPTION);
        return 0;
    }
    if (options->probeDisplay)
        return platform::host::LiveHost::DisplayReachable(*options) ? 0 : 2;
    // The user's quotations are checked whole before anything is installed.
    std::vector<platform::Resource> resources;
    std::string quotations;
    if (!platform::host::ResourcesWithQuotations(options->quotesFile, ProgramResources(), resources, quotations))
        return 2;
    platform::InstallResources(resources);
    int result;
    // Pictures on disk come from the virtual clock.
    if (options->headless || !options->snapshotDir.empty() || !options->recordFile.empty()) {
        platform::host::HeadlessHost host(*options);
        result = host.Run(error);
    } else {
        platform::host::LiveHost host(*options);
        result = host.Run(error);
    }
    if (!error.empty())
        std::fprintf(stderr, "dovrelin: %s\n", error.c_str());
    return result;
}
