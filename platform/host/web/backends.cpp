// The back end of the web page: one row, the canvas.
#include "platform/host/backend.h"
#include "platform/host/web/backend.h"

namespace platform::host {

const std::vector<BackendRow>& Backends()
{
    static const std::vector<BackendRow> rows = {
        {"web", nullptr, web::MakeWebBackend, nullptr},
    };
    return rows;
}

} // namespace platform::host
