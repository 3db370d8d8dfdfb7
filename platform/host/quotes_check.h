// Checking a quotation file of the user's, whole, before it stands in for the
// shipped one: every break of the format the saver's reader would stumble on.
// Pure: no files, no fonts (what the Hebrew font draws is handed in).
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::host {

enum class TextKind { English, Hebrew, Source };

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

// The longest line of each kind that the reader takes whole: a record's NEW
// line (and the END line), a face line, a count or colour line, a text line.
constexpr size_t kMarkerLimit = 125, kFaceLimit = 61, kNumbersLimit = 125, kTextLimit = 77;

// The largest quotation file taken, and what is said of a larger one.
constexpr size_t kMaxQuotationBytes = 1 << 20;
std::string TooLargeAFile(uintmax_t bytes);

// Reads the file as the saver's reader does (CR dropped, Ctrl-Z ends it) and
// lists every break of the format, in file order. `hebrewGlyphs` holds the
// bytes the program's Hebrew font (family "dvhebrew") has a glyph for.
QuotationCheck CheckQuotations(std::string_view bytes, const std::bitset<256>& hebrewGlyphs);

} // namespace platform::host
