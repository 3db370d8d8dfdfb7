// Checks quotation files as `dovrelin --quotes FILE` does, without running
// the saver: one line per problem, FILE:LINE first. Exit code 2 when a file
// is refused. tools/build_quotations.py --check runs it.
#include "platform/host/quotes_file.h"
#include "platform/resources.h"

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
        std::string bytes;
        std::vector<std::string> report;
        const bool taken = platform::host::LoadQuotations(argv[i], font, bytes, report);
        for (const std::string& line : report)
            std::fprintf(stderr, "%s\n", line.c_str());
        if (taken)
            std::printf("%s: the saver takes it\n", argv[i]);
        allTaken = allTaken && taken;
    }
    return allTaken ? 0 : 2;
}
