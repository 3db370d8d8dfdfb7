// The page's program: the options the page's address gives (the shell reads
// them and fetches the quotation file; see platform/web/shell.html), then
// the saver on the web back end, as main() runs it on a desktop. What goes
// wrong is said on stderr, which the page shows.
//
// Arguments, in pairs: "speed" TEXT, "quotes" URL "quotes-file" PATH (the
// bytes fetched from URL, in the page's memory), "from-start" "" (as
// --from-start).
#include "platform/host/host.h"
#include "platform/host/speed.h"
#include "platform/host/web/page.h"
#include "platform/resources.h"
#include "quotes/quotes.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace platform::host;

int Run(int argc, char** argv)
{
    std::map<std::string, std::string> given;
    for (int i = 1; i + 1 < argc; i += 2)
        given[argv[i]] = argv[i + 1];
    Options options;
    options.commandLine = "/s";
    if (given.count("speed")) {
        const std::optional<double> speed = ParseSpeed(given["speed"]);
        if (!speed) {
            std::fprintf(stderr,
                         "?speed=%s: the speed is a number from %s to %s (2 is twice as fast), or 0 to draw at once\n",
                         given["speed"].c_str(), SpeedText(kSpeedSlowest).c_str(), SpeedText(kSpeedFastest).c_str());
            return 2;
        }
        options.speed = *speed;
    }
    options.fromStart = given.count("from-start") != 0;
    // The user's quotations, taken as --quotes takes a file, and by their
    // name as the Windows settings take one (a UTF-8 file made into the
    // saver's format first); the report names the address as given, and
    // the format is told by the name without the address's query.
    std::vector<platform::Resource> resources(ProgramResources().begin(), ProgramResources().end());
    std::string quotations;
    if (given.count("quotes")) {
        const std::string& url = given["quotes"];
        const quotes::QuotationFormat format = quotes::FormatOfName(url.substr(0, url.find_first_of("?#")));
        if (!quotes::ResourcesWithQuotations(given["quotes-file"], url, format, ProgramResources(), resources,
                                             quotations))
            return 2;
    }
    platform::InstallResources(resources);
    std::string error;
    std::unique_ptr<Backend> backend = Host::Pick(options, error);
    int result = 2;
    if (backend) {
        Host host(options, std::move(backend));
        result = host.Run(error);
    }
    if (!error.empty())
        std::fprintf(stderr, "dovrelin: %s\n", error.c_str());
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const int code = Run(argc, argv);
    web::TellEnded(code);
    return code;
}
