// The back end of the web page: one row, the canvas.
#include "platform/host/backend.h"
#include "platform/host/web/backend.h"

namespace platform::host {
namespace {

bool Anywhere(const Options&) { return true; }

} // namespace

const std::vector<BackendRow>& Backends()
{
    static const std::vector<BackendRow> rows = {
        {"web", Anywhere, web::MakeWebBackend, nullptr},
    };
    return rows;
}

} // namespace platform::host
