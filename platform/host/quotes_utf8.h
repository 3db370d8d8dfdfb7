// A quotation file written in UTF-8, as people write one (the Hebrew in
// reading order), made into the saver's own format: what
// tools/build_quotations.py --from-utf8 makes, for programs that have no
// Python at hand (the Windows settings).
#pragma once

#include "platform/host/quotes_check.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::host {

// The saver's file made from `source`: every line ending in CR LF, English and
// source lines in Windows-1252, Hebrew lines as the Hebrew font's codes in
// display order, zero bytes up to a whole multiple of 512. Line N of the result
// is line N of the source, so that a check of the result names the source's
// lines. When the source cannot be made into one: nothing, and `problem` says
// at which line and why.
std::optional<std::string> QuotationsFromUtf8(std::string_view source, QuotationProblem& problem);

} // namespace platform::host
