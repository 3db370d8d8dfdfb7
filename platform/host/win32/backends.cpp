// The back end of the Windows build: one row, the screen.
#include "platform/host/backend.h"
#include "platform/host/win32/backend.h"

namespace platform::host {
namespace {

std::unique_ptr<Backend> Make(const Options& options) { return win32::MakeWin32Backend(options); }

} // namespace

const std::vector<BackendRow>& Backends()
{
    static const std::vector<BackendRow> rows = {
        {"win32", nullptr, Make, nullptr},
    };
    return rows;
}

} // namespace platform::host
