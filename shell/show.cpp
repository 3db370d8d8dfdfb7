// The show's place as the host keeps it between runs: the quotation stream's
// position, at the next record, and the scatter generator's state.
#include "presentation/presentation.h"
#include "resources/resources.h"
#include "shell/shell.h"

std::optional<platform::ShowPlace> ProgramShowPlace()
{
    if (!fileInp)
        return std::nullopt;
    const long lOffset = std::ftell(fileInp);
    if (lOffset < 0 || static_cast<unsigned long long>(lOffset) > 0xFFFFFFFFull)
        return std::nullopt;
    return platform::ShowPlace{uint32_t(lOffset), ScatterRandomState()};
}

bool ProgramResumeShow(const platform::ShowPlace& place)
{
    if (!fileInp || std::fseek(fileInp, long(place.offset), SEEK_SET) != 0)
        return false;
    SetScatterRandomState(place.random);
    return true;
}
