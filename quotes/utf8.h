// A quotation file written in UTF-8, as people write one (the Hebrew in
// reading order), made into the saver's own format: what
// tools/build_quotations.py --from-utf8 makes, for programs that have no
// Python at hand (the Windows settings).
#pragma once

#include "quotes/check.h"

#include <string>
#include <string_view>
#include <vector>

namespace quotes {

struct Utf8Conversion {
    // The saver's file: every line ending in CR LF, English and source lines
    // in Windows-1252, Hebrew lines as the Hebrew font's codes in display
    // order, zero bytes up to a whole multiple of 512. Line N is line N of the
    // source, so that a check of it names the source's lines. Where a line
    // could not be made, it is made as well as it can be ('?' for what has
    // no place), for the check to go on with.
    std::string file;
    // Each line that could not be made, in line order; none when the file is
    // whole. The first is the one where the authoring tool stops.
    std::vector<QuotationProblem> problems;
};

Utf8Conversion QuotationsFromUtf8(std::string_view source);

} // namespace quotes
