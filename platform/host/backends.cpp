// The back ends of this build, as rows tried in order: pictures on disk come
// from the virtual clock; everything else is shown on the screen.
#include "platform/host/backend.h"
#include "platform/host/headless/headless.h"
#include "platform/host/sdl/sdl.h"

namespace platform::host {
namespace {

bool Headless(const Options& o) { return o.headless || !o.snapshotDir.empty() || !o.recordFile.empty(); }
std::unique_ptr<Backend> MakeHeadless(const Options& o) { return std::make_unique<HeadlessBackend>(o); }

} // namespace

const std::vector<BackendRow>& Backends()
{
    static const std::vector<BackendRow> rows = {
        {"headless", Headless, MakeHeadless, nullptr},
        {"sdl2", nullptr, MakeSdlBackend, SdlDisplayReachable},
    };
    return rows;
}

} // namespace platform::host
