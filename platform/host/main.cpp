// The program's entry: reads the host options, then runs the saver on the
// back end they pick, as Windows' start-up code ran WinMain.
#include "platform/host/host.h"
#include "platform/host/option_texts.h"
#include "platform/host/stream.h"
#include "platform/resources.h"
#include "quotes/quotes.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Help or the version onto standard output: lost to a full disk it is a
// failure, said on stderr; a pipe whose reader left is a normal end.
int Answer(const std::string& text)
{
    std::string why;
    if (platform::host::WriteStream(STDOUT_FILENO, text, why) != platform::host::Streamed::Failed)
        return 0;
    std::fprintf(stderr, "dovrelin: cannot write to standard output: %s\n", why.c_str());
    return 2;
}

} // namespace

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
        std::string text = std::string("Dovrelin ") + DOVRELIN_VERSION + "\n" + HelpText() +
                           "back ends of this build, tried in this order:";
        for (const BackendRow& row : Backends())
            text += std::string(" ") + row.name;
        return Answer(text + "\n");
    }
    if (options->version)
        return Answer(std::string("Dovrelin ") + DOVRELIN_VERSION + " (module " + DOVRELIN_MODULE_NAME + ", \"" +
                      DOVRELIN_MODULE_DESCRIPTION + "\")\n");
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
