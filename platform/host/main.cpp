// The program's entry: reads the host options, then runs the saver on the
// back end they pick, as Windows' start-up code ran WinMain.
#include "platform/host/host.h"
#include "platform/host/option_texts.h"
#include "platform/resources.h"
#include "quotes/quotes.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace platform::host;
    std::string error;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<Options> options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "dovrelin: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::printf("Dovrelin %s\n", DOVRELIN_VERSION);
        std::fputs(HelpText().c_str(), stdout);
        std::fputs("back ends of this build, tried in this order:", stdout);
        for (const BackendRow& row : Backends())
            std::printf(" %s", row.name);
        std::fputs("\n", stdout);
        return 0;
    }
    if (options->version) {
        std::printf("Dovrelin %s\nmodule %s: %s\n", DOVRELIN_VERSION, DOVRELIN_MODULE_NAME,
                    DOVRELIN_MODULE_DESCRIPTION);
        return 0;
    }
    if (options->probeDisplay) {
        // The back end named, or any of this build's.
        if (!options->backend.empty()) {
            const BackendRow* row = Host::PickRow(*options, error);
            if (!row) {
                std::fprintf(stderr, "dovrelin: %s\n", error.c_str());
                return 2;
            }
            return row->Reachable && row->Reachable(*options) ? 0 : 2;
        }
        for (const BackendRow& row : Backends())
            if (row.Reachable && row.Reachable(*options))
                return 0;
        return 2;
    }
    // The user's quotations are checked whole before anything is installed.
    std::vector<platform::Resource> resources;
    std::string quotations;
    if (!quotes::ResourcesWithQuotations(options->quotesFile, ProgramResources(), resources, quotations))
        return 2;
    platform::InstallResources(resources);
    std::unique_ptr<Backend> backend = Host::Pick(*options, error);
    int result = 2;
    if (backend) {
        Host host(*options, std::move(backend));
        result = host.Run(error);
    }
    if (!error.empty())
        std::fprintf(stderr, "dovrelin: %s\n", error.c_str());
    return result;
}
