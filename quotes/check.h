// Checking a quotation file of the user's, whole, before it stands in for the
// shipped one: every break of the format the saver's reader would stumble on.
// Pure: no files, no fonts (what the Hebrew font draws is handed in).
#pragma once

#include "quotes/limits.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quotes {

enum class TextKind { English, Hebrew, Source };
// "English", "Hebrew", "source".
const char* KindName(TextKind kind);

struct QuotationProblem {
    int line;     // from 1; 0 for the file as a whole
    bool warning; // a warning does not refuse the file
    std::string what;
};

// A text line of a record, as the saver will draw it.
struct QuotationText {
    int line;
    TextKind kind;
    std::string face;
    std::string text;
};

struct QuotationCheck {
    std::vector<QuotationProblem> problems;
    std::vector<QuotationText> texts;
    bool Refused() const;
};

// What is said of a file larger than it may be.
std::string TooLargeAFile(uintmax_t bytes, size_t most = kMaxQuotationBytes);

// Reads the file as the saver's reader does (CR dropped, Ctrl-Z ends it) and
// lists every break of the format, in file order. `hebrewGlyphs` holds the
// bytes the program's Hebrew font (family "dvhebrew") has a glyph for.
QuotationCheck CheckQuotations(std::string_view bytes, const std::bitset<256>& hebrewGlyphs);

} // namespace quotes
