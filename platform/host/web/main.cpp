// The page's program: the options the page's address gives (the shell reads
// them and fetches the quotation file; see platform/web/shell.html), then
// the saver on the web back end, as main() runs it on a desktop. What goes
// wrong is said on stderr, which the page shows.
//
// Arguments, in pairs: "speed" TEXT, "quotes" URL "quotes-file" PATH (the
// bytes fetched from URL, in the page's memory).
#include "platform/host/host.h"
#include "platform/host/quotes_file.h"
#include "platform/host/speed.h"
#include "platform/host/web/page.h"
#include "platform/resources.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace platform::host;

// The user's quotations in place of the shipped ones, checked whole as
// --quotes checks a file; a UTF-8 file is made into the saver's format
// first, as the Windows settings make one. False when refused.
bool WithQuotations(const std::string& url, const std::string& path, std::vector<platform::Resource>& resources,
                    std::string& storage)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::span<const unsigned char> font;
    for (const platform::Resource& r : resources)
        if (r.type == ProgramUserText().fontType)
            font = std::span(r.data, r.size);
    // The format by the name of the file, without the address's query.
    const std::string name = url.substr(0, url.find_first_of("?#"));
    std::vector<std::string> report;
    const bool taken = TakeQuotations(url, bytes, FormatOfName(name), font, storage, report);
    for (const std::string& line : report)
        std::fprintf(stderr, "%s\n", line.c_str());
    for (platform::Resource& r : resources)
        if (r.type == ProgramUserText().textType) {
            r.data = reinterpret_cast<const unsigned char*>(storage.data());
            r.size = storage.size();
        }
    return taken;
}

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
    std::vector<platform::Resource> resources(ProgramResources().begin(), ProgramResources().end());
    std::string quotations;
    if (given.count("quotes") && !WithQuotations(given["quotes"], given["quotes-file"], resources, quotations))
        return 2;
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
