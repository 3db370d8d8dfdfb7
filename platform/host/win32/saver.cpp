#include "platform/host/win32/saver.h"

#include "platform/host/host.h"
#include "platform/host/win32/command_line.h"
#include "platform/resources.h"

namespace platform::host::win32 {

std::optional<Options> SaverOptions(const std::string& line, int& code, std::string& error)
{
    const SaverCommand command = ParseCommandLine(line.c_str());
    Options options;
    options.commandLine = "/s";
    switch (command.mode) {
    case Mode::ChangePassword: code = 0; return std::nullopt; // the saver has no password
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
    return options;
}

int RunSaver(const Options& options, std::string& error)
{
    InstallResources(ProgramResources());
    std::unique_ptr<Backend> backend = Host::Pick(options, error);
    if (!backend)
        return 2;
    Host host(options, std::move(backend));
    return host.Run(error);
}

} // namespace platform::host::win32
