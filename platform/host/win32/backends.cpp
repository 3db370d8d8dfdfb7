// The back end of the Windows build: one row, the screen.
#include "platform/host/backend.h"
#include "platform/host/win32/backend.h"

namespace platform::host {
namespace {

bool Anywhere(const Options&) { return true; }

} // namespace

const std::vector<BackendRow>& Backends()
{
    static const std::vector<BackendRow> rows = {
        {"win32", Anywhere, win32::MakeWin32Backend, nullptr},
    };
    return rows;
}

} // namespace platform::host
