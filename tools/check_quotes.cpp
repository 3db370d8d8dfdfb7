// Checks quotation files as `dovrelin --quotes FILE` does, without running
// the saver: one line per problem, FILE:LINE first. Exit code 2 when a file
// is refused. tools/build_quotations.py --check runs it.
#include "platform/resources.h"
#include "quotes/quotes.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: dovrelin_check_quotes FILE...\n", stderr);
        return 2;
    }
    std::span<const unsigned char> font;
    for (const platform::Resource& r : ProgramResources())
        if (r.type == ProgramUserText().fontType)
            font = std::span(r.data, r.size);
    bool allTaken = true;
    for (int i = 1; i < argc; ++i) {
        const quotes::TakenQuotations file =
            quotes::TakeQuotationFile(argv[i], argv[i], quotes::QuotationFormat::Saver, font);
        if (!file.unreadable.empty())
            std::fprintf(stderr, "dovrelin: %s\n", file.unreadable.c_str());
        for (const std::string& line : file.report)
            std::fprintf(stderr, "%s\n", line.c_str());
        if (file.taken)
            std::printf("%s: the saver takes it\n", argv[i]);
        allTaken = allTaken && file.taken;
    }
    return allTaken ? 0 : 2;
}
