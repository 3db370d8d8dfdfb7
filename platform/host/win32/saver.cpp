#include "platform/host/win32/saver.h"

#include "platform/host/host.h"
#include "platform/host/win32/backend.h"
#include "platform/host/win32/broken_quotes.h"
#include "platform/host/win32/command_line.h"
#include "platform/host/win32/current_saver.h"
#include "platform/host/win32/settings.h"
#include "platform/resources.h"
#include "quotes/quotes.h"

#include <vector>

namespace platform::host::win32 {

std::optional<Options> SaverOptions(const std::string& line, int& code, std::string& error)
{
    const SaverCommand command = ParseCommandLine(line.c_str());
    Options options;
    options.commandLine = "/s";
    switch (command.mode) {
    case Mode::ChangePassword: code = 0; return std::nullopt; // the saver has no password
    case Mode::Install: code = MakeCurrentSaver(error) ? 0 : 2; return std::nullopt;
    case Mode::Invalid:
        error = "/p needs the number of the window to preview in: \"" + line + "\"";
        code = 2;
        return std::nullopt;
    case Mode::Configure: options.commandLine = "/c"; [[fallthrough]];
    case Mode::Preview:
        if (command.window)
            options.windowId = command.window;
        break;
    case Mode::Run: break;
    }
    if (command.mode != Mode::Configure)
        ApplySettings(LoadSettings(), options);
    return options;
}

int RunSaver(const Options& options, std::string& error)
{
    // A file that has become unreadable or broken since it was chosen: its
    // lines on stderr, the built-in quotations shown, and the first show
    // after it broke says so on the screen (broken_quotes.h).
    std::vector<Resource> resources;
    std::string quotations;
    const bool taken = quotes::ResourcesWithQuotations(options.quotesFile, ProgramResources(), resources, quotations);
    if (!taken)
        resources.assign(ProgramResources().begin(), ProgramResources().end());
    InstallResources(resources);
    std::string notice;
    if (!options.quotesFile.empty() && !options.windowId && options.commandLine == "/s")
        notice = NoticeOnce(options.quotesFile, LoadSettings().quotesSource, !taken);
    Host host(options, MakeWin32Backend(options, notice));
    return host.Run(error);
}

} // namespace platform::host::win32
