// The user's quotation file put in the program's resource table, in place of
// the shipped quotations.
#include "platform/host/quotes_file.h"

#include <cstdio>

namespace platform::host {

// Copies the shipped table, then points its text entries at `storage`, which the caller must keep
// alive and unchanged while `resources` is in use. With no file named, the copy stays as shipped
// and `storage` is not touched.
bool ResourcesWithQuotations(const std::string& quotesFile, std::span<const Resource> shipped,
                             std::vector<Resource>& resources, std::string& storage)
{
    resources.assign(shipped.begin(), shipped.end());
    if (quotesFile.empty())
        return true;
    // Stays empty when no shipped resource has the font type; of several, the last is taken.
    std::span<const unsigned char> font;
    for (const Resource& r : shipped)
        if (r.type == ProgramUserText().fontType)
            font = std::span(r.data, r.size);
    std::vector<std::string> report;
    const bool taken = LoadQuotations(quotesFile, font, storage, report);
    for (const std::string& line : report)
        std::fprintf(stderr, "%s\n", line.c_str());
    for (Resource& r : resources)
        if (r.type == ProgramUserText().textType) {
            // Set only after the load has filled `storage`, since a string that grows may move its
            // bytes.
            r.data = reinterpret_cast<const unsigned char*>(storage.data());
            r.size = storage.size();
        }
    return taken;
}

} // namespace platform::host
