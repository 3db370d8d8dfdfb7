// The user's quotation file put in the program's resource table, in place of
// the shipped quotations.
#include "quotes/quotes.h"

#include <cstdio>

namespace quotes {

// An empty name means the shipped quotations: the table is copied as it is, storage is left alone
// and the answer is true. Otherwise the path also serves as the name in messages.
bool ResourcesWithQuotations(const std::string& quotesFile, std::span<const platform::Resource> shipped,
                             std::vector<platform::Resource>& resources, std::string& storage)
{
    if (quotesFile.empty()) {
        resources.assign(shipped.begin(), shipped.end());
        return true;
    }
    return ResourcesWithQuotations(quotesFile, quotesFile, QuotationFormat::Saver, shipped, resources, storage);
}

bool ResourcesWithQuotations(const std::string& path, const std::string& name, QuotationFormat format,
                             std::span<const platform::Resource> shipped, std::vector<platform::Resource>& resources,
                             std::string& storage)
{
    resources.assign(shipped.begin(), shipped.end());
    std::span<const unsigned char> font;
    // The check needs the font's own glyphs; with no font entry the span stays empty, with several
    // the last one counts.
    for (const platform::Resource& r : shipped)
        if (r.type == ProgramUserText().fontType)
            font = std::span(r.data, r.size);
    TakenQuotations file = TakeQuotationFile(path, name, format, font);
    if (!file.unreadable.empty())
        std::fprintf(stderr, "dovrelin: %s\n", file.unreadable.c_str());
    for (const std::string& line : file.report)
        std::fprintf(stderr, "%s\n", line.c_str());
    // Moved before the pointers below are taken, since they point into storage: it must outlive
    // the table and stay unchanged.
    storage = std::move(file.bytes);
    // Done for a refused file too: its bytes go in, or none when it was unreadable or too large,
    // so callers must heed the result.
    for (platform::Resource& r : resources)
        if (r.type == ProgramUserText().textType) {
            r.data = reinterpret_cast<const unsigned char*>(storage.data());
            r.size = storage.size();
        }
    return file.taken;
}

} // namespace quotes
