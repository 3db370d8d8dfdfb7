// libFuzzer target: any bytes as a quotation file, through the check of a
// user's file and through the saver's record reader, record after record as
// the cycles read them (the end line sends it back to the start).
#include "platform/host/quotes_check.h"
#include "quotation/quotation.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::bitset<256> glyphs;
    for (size_t b = 0x20; b < 0x100; ++b)
        glyphs[b] = b != 0x7F;
    const platform::host::QuotationCheck check = platform::host::CheckQuotations(bytes, glyphs);
    (void)check.Refused();

    if (bytes.empty())
        return 0; // a stream needs at least one byte
    FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
    if (!file)
        return 0;
    for (int i = 0; i < 40; ++i) {
        Quotation quotation(file);
        for (Type type : {TYPE_ENGLISH, TYPE_HEBREW, TYPE_SOURCE})
            for (short line = -1; line <= quotation.GetLineCount(type); ++line)
                (void)quotation.GetLineCharCount(type, line);
    }
    std::fclose(file);
    return 0;
}
